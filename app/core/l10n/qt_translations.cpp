/*
 * Keeps at most one QTranslator with Qt's own catalogue installed in the application, for the
 * locale of the texts object. The constructor and each localeChanged signal run apply, which
 * replaces the translator as a whole.
 */
#include "core/l10n/qt_translations.h"

#include "core/l10n/kds_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kds {

QtTranslations::QtTranslations(KdsTexts &texts, QString folder, QObject *parent)
    : QObject(parent)
    , m_texts(&texts)
    , m_folder(folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : std::move(folder))
{
    connect(&texts, &KdsTexts::localeChanged, this, &QtTranslations::apply);
    apply();
}

QtTranslations::~QtTranslations()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

void QtTranslations::apply()
{
    // The old catalogue goes before the new one is tried, so a locale without a catalogue ends in
    // Qt's English and not in the previous language.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    if (!m_texts)
        return;
    // "qt" is Qt's catalogue of catalogues: it brings those of the base and of Qt Quick (the dialogs) along.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(m_texts->locale().toQLocale(), QStringLiteral("qt"), QStringLiteral("_"), m_folder))
        return;
    // The application does not take ownership, so the translator must stay in m_translator while
    // installed. A refused one is dropped here, which keeps loaded() false.
    if (QCoreApplication::installTranslator(translator.get()))
        m_translator = std::move(translator);
}

} // namespace kds
