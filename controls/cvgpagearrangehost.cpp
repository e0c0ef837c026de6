/*
 * Gives the page arrangement host interface its one out-of-line virtual destructor.
 */
#include "cvgpagearrangehost.h"

CVGPageArrangeHost::~CVGPageArrangeHost() = default;
