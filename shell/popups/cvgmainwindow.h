// A frameless top-level window that draws its own frame: a caption bar with
// the title and the three state buttons, four resize edges and four corners
// around one content widget (the editor's root widget). The content drives the
// frame through its signals signalShowMaximized(), signalShowMinimized(),
// signalShowNormal(), signalClose() and signalSetWindowTitle(QString), and
// answers closeQuery() before the window closes. GUI thread only.
#ifndef CVGMAINWINDOW_H
#define CVGMAINWINDOW_H

#include <QFont>
#include <QPen>
#include <QPointer>
#include <QWidget>

class CVGWindowCaption;
class CVGWindowFrame;
class QGridLayout;
class QVBoxLayout;

class CVGMainWindow : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(CVGMainWindow)
public:
    // Hidden, 980 x 500 at (50, 50), at least 780 x 500.
    CVGMainWindow();
    ~CVGMainWindow() override;

    // `content` must already be a child of this window; the previous content
    // is deleted. Connects the content's signals (those it has) to the frame.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    void updateContentGeometry();
    void setFrameMetric(int metric);
    void setCaptionMetric(int metric);

    // Maximized by showMaximized() (Qt's own window state is left alone).
    bool isOwnMaximized() const { return m_maximized; }
    // Qt's maximized state or our own: the frame neither moves nor resizes.
    bool isAnyMaximized() const { return m_maximized || isMaximized(); }
    // False while an edge or corner is being dragged.
    bool isContentShown() const { return m_contentShown; }
    void setContentShown(bool shown) { m_contentShown = shown; }

    CVGWindowCaption *caption() const { return m_caption; }
    // Locations as CVGWindowFrame numbers them: 0 top ... 7 bottom-right.
    CVGWindowFrame *framePiece(int location) const;

    QSize sizeHint() const override;

signals:
    // Answered by the content's closeQuery(); true lets the window close.
    bool signalCloseQuery();

public slots:
    // Toggles between the saved geometry and the available area of the screen
    // that holds the window's centre.
    void showMaximized();
    void setWindowTitle(const QString &title);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QRect m_normalGeometry;
    QPen m_pen;
    QFont m_font;
    QGridLayout *m_gridLayout = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;  // empty; its geometry is the content's place
    QPointer<QWidget> m_content;
    CVGWindowCaption *m_caption = nullptr;
    CVGWindowFrame *m_pieces[8] = {};      // by location; [0] is the caption's top edge
    int m_frameMetric = 5;
    int m_captionMetric = 22;
    bool m_contentShown = true;
    QPoint m_pressPosition;
    bool m_dragging = false;               // the press fell in the top 45 pixels
    bool m_maximized = false;
};

#endif // CVGMAINWINDOW_H
