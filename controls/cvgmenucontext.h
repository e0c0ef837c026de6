// What a context-menu request hands the interface's control script: where
// the menu was asked for, who asks ("editor" or "pool"), the mode, and the
// selection's kind, attributes, permissions and undo depths. The asking view
// builds one on its stack, fills the members, wraps it for the scripts with
// Qt ownership for the time of its query signal and destroys it; a script
// that keeps the wrapper meets a deleted object (a script error).
//
// Shared by the page view and the pool, so it lives below both. GUI thread.
#ifndef CVGMENUCONTEXT_H
#define CVGMENUCONTEXT_H

#include <QObject>
#include <QPoint>
#include <QScriptValue>
#include <QString>

class QScriptEngine;

class CVGMenuContext : public QObject
{
    Q_OBJECT

public:
    explicit CVGMenuContext(QScriptEngine *engine);
    ~CVGMenuContext() override;

    // A new script point of `position` (script-owned), one per call.
    Q_INVOKABLE QScriptValue pos();
    Q_INVOKABLE QString context() const { return contextName; }
    Q_INVOKABLE QString mode() const { return modeName; }
    Q_INVOKABLE QString selectedType() const { return selectedTypeName; }
    Q_INVOKABLE QString selectedContentType() const { return selectedContentTypeName; }
    Q_INVOKABLE int selectedCount() const { return selectedCountValue; }
    Q_INVOKABLE QString text() const { return textValue; }
    Q_INVOKABLE QString textFont() const { return textFontValue; }
    Q_INVOKABLE int textSize() const { return textSizeValue; }
    Q_INVOKABLE int textAlign() const { return textAlignValue; }
    Q_INVOKABLE uint textColor() const { return textColorValue; }
    Q_INVOKABLE bool textVector() const { return textVectorValue; }
    Q_INVOKABLE int opaq() const { return opaqValue; }
    Q_INVOKABLE int r() const { return rValue; }
    Q_INVOKABLE int g() const { return gValue; }
    Q_INVOKABLE int b() const { return bValue; }
    Q_INVOKABLE uint bgColor() const { return bgColorValue; }
    Q_INVOKABLE int mirror() const { return mirrorValue; }
    Q_INVOKABLE bool allowDelete() const { return allowDeleteValue; }
    Q_INVOKABLE bool allowMove() const { return allowMoveValue; }
    Q_INVOKABLE bool allowChangeLayout() const { return allowChangeLayoutValue; }
    Q_INVOKABLE bool allowEditLayout() const { return allowEditLayoutValue; }
    Q_INVOKABLE bool allowEditContent() const { return allowEditContentValue; }
    Q_INVOKABLE bool allowAddAfter() const { return allowAddAfterValue; }
    Q_INVOKABLE bool allowAddBefore() const { return allowAddBeforeValue; }
    Q_INVOKABLE int undoDepth() const { return undoDepthValue; }
    Q_INVOKABLE int redoDepth() const { return redoDepthValue; }
    Q_INVOKABLE bool hasImage() const { return hasImageValue; }
    Q_INVOKABLE bool hasMask() const { return hasMaskValue; }
    Q_INVOKABLE bool hasRegionToPaste() const { return hasRegionToPasteValue; }
    Q_INVOKABLE QString params() const { return paramsValue; }
    Q_INVOKABLE QString guid() const { return guidValue; }

    // Wraps `object` for `engine` with Qt ownership and the wrap options of
    // the menu queries (super-class members and deleteLater left out).
    static QScriptValue wrap(QScriptEngine *engine, QObject *object);

    QScriptEngine *engine;
    QPoint position;                  // screen pixels
    QString contextName;
    QString modeName;
    QString selectedTypeName;
    QString selectedContentTypeName;
    int selectedCountValue = 0;
    QString textValue;
    QString textFontValue;
    int textSizeValue = 10;
    int textAlignValue = 0;
    uint textColorValue = 0;
    bool textVectorValue = false;
    int opaqValue = 255;
    int rValue = 255;
    int gValue = 255;
    int bValue = 255;
    uint bgColorValue = 0;
    int mirrorValue = 0;
    int undoDepthValue = 0;
    int redoDepthValue = 0;
    bool allowDeleteValue = false;
    bool allowMoveValue = false;
    bool allowChangeLayoutValue = false;
    bool allowEditLayoutValue = false;
    bool allowEditContentValue = false;
    bool allowAddAfterValue = false;
    bool allowAddBeforeValue = false;
    bool hasImageValue = false;
    bool hasMaskValue = false;
    bool hasRegionToPasteValue = false;
    QString paramsValue;
    QString guidValue;
};

#endif // CVGMENUCONTEXT_H
