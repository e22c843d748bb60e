#include "engine/config/template_picture_checks.h"

#include "core/log/log.h"

#include <QCryptographicHash>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

QByteArray digestOf(const QByteArray &base64)
{
    return QCryptographicHash::hash(base64, QCryptographicHash::Blake2b_256);
}

// A picture's check as it comes back: its digest, the result, and the digest of the scaled form it became.
struct Checked
{
    QByteArray digest;
    PrintImageCheck check;
    QByteArray keptDigest;
};

} // namespace

TemplatePictureChecks::TemplatePictureChecks(QObject *parent)
    : QObject(parent)
{ }

TemplatePictureChecks::~TemplatePictureChecks() = default;

TemplatePictureChecks::Outcome TemplatePictureChecks::apply(const QString &text)
{
    QSet<QByteArray> seen;
    QList<QPair<QByteArray, QByteArray>> unseen; // digest and file of the pictures to check
    Outcome outcome;
    const PictureJudge judge = [&](const QByteArray &base64) {
        const QByteArray digest = digestOf(base64);
        seen.insert(digest);
        if (const auto known = m_known.constFind(digest); known != m_known.cend()) {
            if (known->ok() && !known->base64.isEmpty())
                seen.insert(digestOf(known->base64.toLatin1()));
            return *known;
        }
        const auto file = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        QSize size;
        const PrintImageCheck::Refusal refusal =
            file ? PrintImageCheck::headerOf(*file, &size) : PrintImageCheck::Refusal::unreadable;
        if (refusal != PrintImageCheck::Refusal::none) {
            // What the header says is final: the picture is not read any further.
            const PrintImageCheck refused{{}, refusal};
            m_known.insert(digest, refused);
            return refused;
        }
        outcome.checking = true;
        if (!m_checking.contains(digest)) {
            m_checking.insert(digest);
            unseen.append({digest, *file});
        }
        // Until its check ends: as it came when it prints as it is, else left out.
        return size.width() <= PrintImageCheck::maxPrintDots ? PrintImageCheck{QString::fromLatin1(base64)}
                                                             : PrintImageCheck{};
    };
    outcome.text = printTemplatesWithJudgedImages(text, judge, &outcome.refused);
    // Only the pictures of this text and the one before are kept: the templates are replaced as a whole, and a
    // refused save goes back to the text before without decoding its pictures again.
    m_known.removeIf([&](const QHash<QByteArray, PrintImageCheck>::iterator it) {
        return !seen.contains(it.key()) && !m_seenBefore.contains(it.key());
    });
    m_seenBefore = std::move(seen);
    if (!unseen.isEmpty())
        merrow::runDetached(check(std::move(unseen)), merrow::logErrors(u"[打印] TemplatePictureChecks"_s));
    return outcome;
}

merrow::Task<void> TemplatePictureChecks::check(QList<QPair<QByteArray, QByteArray>> pictures)
{
    QPointer<TemplatePictureChecks> self(this);
    const std::shared_ptr<std::atomic_bool> stopping = m_aside.stopping();
    // Named, not a temporary inside co_await: GCC 12 would destroy the temporary's captures twice.
    auto job = [pictures = std::move(pictures), stopping]() {
        QList<Checked> out;
        for (const auto &[digest, file] : pictures) {
            if (stopping->load())
                break;
            Checked c{digest, PrintImageCheck::of(file), {}};
            if (c.check.ok())
                c.keptDigest = digestOf(c.check.base64.toLatin1());
            out.append(std::move(c));
        }
        return out;
    };
    const QList<Checked> results = co_await m_aside.run(std::move(job));
    if (!self)
        co_return;
    for (const Checked &c : results) {
        m_checking.remove(c.digest);
        m_known.insert(c.digest, c.check);
        // The scaled form of a picture passes as it is: known as well, it is not read again when it comes back.
        if (c.keptDigest != c.digest && !c.keptDigest.isEmpty())
            m_known.insert(c.keptDigest, PrintImageCheck{c.check.base64});
    }
    Q_EMIT checked();
}

} // namespace kds
