#pragma once

#include "core/app_export.h"
#include "engine/config/print_image_check.h"
#include "merrow/core/aside_thread.h"

#include <QHash>
#include <QObject>
#include <QSet>

namespace kds {

// The pictures of the ticket templates held to PrintImageCheck's limits without decoding one on the UI thread:
// each picture is decoded once, on a thread of its own, and known afterwards by a digest of its Base64 text
// (so is the scaled form it became). Until a new picture's check ends, the text holds it as far as its file's
// header tells: refused at once when the header breaks a limit, kept as it came when it fits the print head,
// left out (its element empty) while its scaled form is made. The pictures past maxPicturesPerTemplate in a
// template are refused unread.
class KDS_APP_EXPORT TemplatePictureChecks : public QObject
{
    Q_OBJECT
public:
    struct Outcome
    {
        QString text; // the templates' text with every picture as far as known now
        QStringList refused; // where the refused pictures were and why ("kitchen[0].header.elements[1]: ...")
        bool checking = false; // some of its pictures are being checked: checked() follows
    };

    explicit TemplatePictureChecks(QObject *parent = nullptr);
    ~TemplatePictureChecks() override;

    // The templates' text (PRINT_TEMPLATE_JSON) held to the limits as far as known now; starts the checks of
    // the pictures never seen. Forgets the pictures of the texts before the last one applied.
    Outcome apply(const QString &text);
    bool checking() const { return !m_checking.isEmpty(); }

Q_SIGNALS:
    // Checks ended: the text applied again takes their results.
    void checked();

private:
    [[nodiscard]] merrow::Task<void> check(QList<QPair<QByteArray, QByteArray>> pictures);

    QHash<QByteArray, PrintImageCheck> m_known; // by digest
    QSet<QByteArray> m_checking; // digests being checked aside
    QSet<QByteArray> m_seenBefore; // the digests of the text applied last
    merrow::AsideThread m_aside;
};

} // namespace kds
