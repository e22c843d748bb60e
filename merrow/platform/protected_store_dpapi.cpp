// DPAPI protection (Windows only): the user's own system key, no key file.
#include "protected_store.h"

#include "win32/win32_platform.h"

namespace merrow {

namespace {

class DpapiProtectedStore final : public ProtectedStore
{
public:
    std::optional<QByteArray> protect(const QByteArray &plain) override { return call(plain, &win32::dpapiProtect); }
    std::optional<QByteArray> unprotect(const QByteArray &data) override { return call(data, &win32::dpapiUnprotect); }
    QString lastError() const override { return m_lastError; }

private:
    using Fn = bool (*)(const std::vector<unsigned char> &, std::vector<unsigned char> &, std::string &);
    // Both directions share this path because the two win32 functions have the same signature: fn
    // fills output, and a false return becomes nullopt with its text in m_lastError. A later
    // success does not clear that text, so lastError is meaningful only straight after a nullopt.
    std::optional<QByteArray> call(const QByteArray &in, Fn fn)
    {
        std::vector<unsigned char> input(in.begin(), in.end());
        std::vector<unsigned char> output;
        std::string error;
        if (!fn(input, output, error)) {
            m_lastError = QString::fromStdString(error);
            return std::nullopt;
        }
        // The explicit size keeps zero bytes inside the data. An empty output still gives an
        // engaged optional, distinct from failure.
        return QByteArray(reinterpret_cast<const char *>(output.data()), qsizetype(output.size()));
    }
    QString m_lastError;
};

} // namespace

std::unique_ptr<ProtectedStore> createSystemProtectedStore()
{
    return std::make_unique<DpapiProtectedStore>();
}

} // namespace merrow
