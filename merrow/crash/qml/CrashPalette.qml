pragma Singleton
import QtQuick

// The colours of the crash screens. They cannot use the application's theme: they must show when the
// application itself could not start.
QtObject {
    readonly property color background: "#ffffff"
    readonly property color textOnAccent: "#ffffff"
    readonly property color accent: "#1976d2"
    readonly property color disabled: "#bdbdbd"
    readonly property color neutral: "#616161"
    readonly property color error: "#d32f2f"
    readonly property color warning: "#ef6c00"
    readonly property color warningBackground: "#fff8e1"
    readonly property color bar: "#323232"
    readonly property color barAction: "#455a64"
    readonly property color scrim: "#80000000"
}
