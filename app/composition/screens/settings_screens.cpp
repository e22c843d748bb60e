/*
 * Registers the full settings page and two quick settings pages. The full page's controller is
 * given two inner controllers, one for the theme colour and one for the voice panel, built on the
 * spot. The quick pages share one QML page and one controller class, and the Page value passed to
 * the constructor tells them apart.
 */
#include "composition/screens/screen_list.h"

#include "composition/app_container.h"
#include "composition/screen_context.h"
#include "core/router/route_paths.h"
#include "features/settings/kds_quick_settings_controller.h"
#include "features/settings/kds_settings_controller.h"
#include "features/settings/theme_color_picker_controller.h"
#include "features/settings/voice/kds_voice_panel_controller.h"

namespace kds {

void registerSettingsScreens(ScreenRegistry &screens)
{
    screens.add(routes::kdsSettings, QStringLiteral("kdsSettings"),
                QStringLiteral("features/settings/KdsSettingsPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    // The inner controllers are made without a parent argument and handed over as
                    // raw pointers. Diagnostics goes in by address, so the object behind
                    // c.diagnostics has to live for as long as the settings controller uses it.
                    KdsSettingsController::Deps deps{c.tools,
                                                     app.config(),
                                                     app.state(),
                                                     new ThemeColorPickerController(c.appSettings, c.tools.errors),
                                                     new KdsVoicePanelController(app.config(), app.audio(), c.texts(),
                                                                                 c.tools.dialogs, c.tools.errors),
                                                     &c.diagnostics};
                    // After the move deps no longer holds usable dependencies, so nothing may read
                    // it past this point.
                    return new KdsSettingsController(std::move(deps));
                });
    screens.add(routes::kdsFastSetting, QStringLiteral("kdsFastSetting"),
                QStringLiteral("features/settings/KdsQuickSettingsPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    // Page::fast belongs to the kdsFastSetting route; the QML file is the same for
                    // both quick pages, so this value is the only difference between the two
                    // factories.
                    return new KdsQuickSettingsController(KdsQuickSettingsController::Page::fast, c.tools,
                                                          c.container.config());
                });
    screens.add(routes::kdsTableSet, QStringLiteral("kdsTableSet"),
                QStringLiteral("features/settings/KdsQuickSettingsPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    return new KdsQuickSettingsController(KdsQuickSettingsController::Page::table, c.tools,
                                                          c.container.config());
                });
}

} // namespace kds
