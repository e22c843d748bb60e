#pragma once

#include <QString>
#include <functional>

class QObject;

namespace merrow {

// The sixteen texts of the crash screens. The application supplies them through a provider; the
// defaults are the texts shown without a screen context.
struct CrashStrings
{
    QString runtimeErrorTitle = QStringLiteral("应用遇到异常");
    QString details = QStringLiteral("详情");
    QString detailTitle = QStringLiteral("异常详情");
    QString copyAll = QStringLiteral("复制全部");
    QString copiedToClipboard = QStringLiteral("已复制到剪贴板");
    QString uploadLogs = QStringLiteral("上传日志");
    QString close = QStringLiteral("关闭");
    QString renderErrorTitle = QStringLiteral("界面渲染出错");
    QString backPrevPage = QStringLiteral("返回上一页");
    QString startupFailedTitle = QStringLiteral("应用启动失败");
    QString safeModeTitle = QStringLiteral("应用连续崩溃 — 安全模式");
    QString safeModeAdvice =
        QStringLiteral("检测到连续 3 次启动崩溃，建议：\n1. 清除应用数据后重试\n2. 联系技术支持\n3. "
                       "查看 crashes 目录下的崩溃日志");
    QString stackHeader = QStringLiteral("堆栈（前 40 行）：");
    QString retryStart = QStringLiteral("重试启动");
    QString clearDataRetry = QStringLiteral("清除数据后重试");
    QString copyDetails = QStringLiteral("复制详情");

    bool operator==(const CrashStrings &) const = default;
};

// The texts for a screen context (a QML item of the application's window), or for none (nullptr).
using CrashStringsProvider = std::function<CrashStrings(QObject *context)>;

} // namespace merrow
