pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// Renders the dialogs that controllers open through the dialog service and sends back the answer, and the
// service's notice at the foot of the screen.
Item {
    id: host
    property DialogService service: null

    Repeater {
        // A list of objects, which this Qt's qmllint cannot type; each delegate names the type it takes.
        // qmllint disable type
        model: host.service ? host.service.openDialogs : []
        // qmllint enable type

        // A Repeater makes items: each holds its dialog's popup, which shows in the window's overlay.
        delegate: Item {
            id: holder
            required property DialogRequest modelData

            Popup {
                id: popup
                objectName: "dialog"
                parent: host
                visible: true
                modal: true
                focus: true
                anchors.centerIn: parent
                width: holder.modelData.wide ? Math.min(parent.width - 64, 900) : Math.min(parent.width - 48, 480)
                padding: 24
                closePolicy: holder.modelData.dismissible ? (Popup.CloseOnPressOutside | Popup.CloseOnEscape)
                                                          : Popup.NoAutoClose
                onClosed: holder.modelData.dismiss()

                background: Rectangle { color: Theme.surface; radius: 28 }

                // Built at once on purpose: a dialog exists only while it is shown.
                // qmllint disable deferred-property-id
                contentItem: ColumnLayout {
                    spacing: 16

                    Label {
                        objectName: "dialogTitle"
                        Layout.fillWidth: true
                        visible: holder.modelData.title !== ""
                        text: holder.modelData.title
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        horizontalAlignment: holder.modelData.titleCentered ? Text.AlignHCenter : Text.AlignLeft
                        font.pixelSize: 22
                        font.bold: holder.modelData.titleBold
                        color: holder.modelData.hasTitleColor ? holder.modelData.titleColor : Theme.onSurface
                    }

                    ScrollView {
                        id: body
                        Layout.fillWidth: true
                        // The text scrolls rather than push the buttons off the screen (a long name in a
                        // confirmation); a dialog that expects long text has more of the height.
                        Layout.preferredHeight: Math.min(bodyText.implicitHeight,
                                                         host.height * (holder.modelData.scrollable ? 0.55 : 0.4))
                        visible: holder.modelData.text !== ""
                        clip: true
                        contentWidth: availableWidth

                        Label {
                            id: bodyText
                            objectName: "dialogText"
                            width: body.availableWidth
                            text: holder.modelData.text
                            wrapMode: Text.Wrap
                            font.pixelSize: 16
                            lineHeight: 1.3
                            color: Theme.onSurfaceVariant
                        }
                    }

                    // The dialog's own component, bound to its controller.
                    Loader {
                        id: content
                        objectName: "dialogContent"
                        Layout.fillWidth: true
                        active: holder.modelData.hasComponent
                        // A content whose QML cannot load is reported and left out; the dialog keeps its
                        // buttons, so it can still be answered.
                        Component.onCompleted: {
                            if (!content.active)
                                return
                            const component = Qt.createComponent(holder.modelData.component)
                            if (component.status === Component.Ready)
                                content.setSource(holder.modelData.component, { controller: holder.modelData.controller })
                            else
                                host.service.contentFailed(holder.modelData, component.errorString())
                        }
                        onStatusChanged: {
                            if (content.status === Loader.Error)
                                host.service.contentFailed(holder.modelData, String(content.source))
                        }
                    }
                    Label {
                        objectName: "dialogContentError"
                        Layout.fillWidth: true
                        visible: holder.modelData.contentError !== ""
                        text: holder.modelData.contentError
                        wrapMode: Text.Wrap
                        maximumLineCount: 4
                        elide: Text.ElideRight
                        color: Theme.red
                    }

                    RowLayout {
                        Layout.alignment: Qt.AlignRight
                        spacing: 8

                        Repeater {
                            model: holder.modelData.buttons
                            delegate: KdsButton {
                                id: button
                                required property var modelData
                                required property int index
                                objectName: "dialogButton" + index
                                text: modelData.text
                                style: modelData.style
                                fill: Theme.orange
                                contentColor: Theme.white
                                onClicked: holder.modelData.answer(button.index)
                            }
                        }
                    }
                }
            }
        }
    }

    KdsNotice {
        objectName: "notice"
        visible: host.service ? host.service.noticeShown : false
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(implicitWidth, host.width - 48, 720)
        text: host.service ? host.service.noticeText : ""
        error: host.service ? host.service.noticeIsError : false
        tone: host.service ? host.service.noticeColor : Theme.noticeBackground
        icon: host.service ? host.service.noticeIcon : ""
    }
}
