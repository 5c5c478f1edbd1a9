#pragma once
// A status-bar panel that reports clicks: free text, the current date or the current time.
#include <QLabel>
#include <QString>

class QTimer;

namespace pendolia::ui {

class StatusPanel : public QLabel {
    Q_OBJECT
public:
    enum class Style { Text, Date, Time };

    StatusPanel(QString key, Style style, QWidget* parent = nullptr);

    const QString& key() const { return key_; }
    Style panelStyle() const { return style_; }
    void setPanelStyle(Style style);

signals:
    void clicked(pendolia::ui::StatusPanel* panel);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    QString key_;
    Style style_;
    QTimer* clock_ = nullptr;
};

} // namespace pendolia::ui
