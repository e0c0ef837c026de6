/*
 * Gives the book scene interface its one out-of-line virtual destructor.
 */
#include "cvgbookscene.h"

CVGBookScene::~CVGBookScene() = default;
