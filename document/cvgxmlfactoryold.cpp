/*
 * Stores the given storage pointer; the defaulted destructor never deletes it.
 */
#include "cvgxmlfactoryold.h"

// Takes the pointer as given, null included, with no check.
CVGXMLFactoryOld::CVGXMLFactoryOld(CVGStorage *storage)
    : m_storage(storage)
{
}

CVGXMLFactoryOld::~CVGXMLFactoryOld() = default;
