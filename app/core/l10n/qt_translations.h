#pragma once

#include "core/app_export.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QTranslator;

namespace kds {

class KdsTexts;

// Qt's own texts (the file dialog's buttons and labels, a text field's menu) in the display's language: Qt's
// catalogues for the texts' current locale, installed in the application and loaded again whenever the
// locale changes. A language that Qt ships no catalogue for keeps Qt's English.
class KDS_APP_EXPORT QtTranslations : public QObject
{
    Q_OBJECT

public:
    // folder: where Qt's catalogues are (Qt's own translations folder unless given).
    explicit QtTranslations(KdsTexts &texts, QString folder = {}, QObject *parent = nullptr);
    ~QtTranslations() override;

    // Whether a catalogue for the current locale is installed.
    bool loaded() const { return m_translator != nullptr; }

private:
    void apply();

    QPointer<KdsTexts> m_texts;
    QString m_folder;
    std::unique_ptr<QTranslator> m_translator;
};

} // namespace kds
