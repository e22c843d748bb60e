import QtQuick
import QtQuick.Dialogs

// The file dialog FilePicker opens (made only once it has checked that the dialog can load).
FileDialog {
    fileMode: FileDialog.OpenFile
}
