#pragma once

class ZKObjectWithIDsCollection;

// What a reported mutation of a children collection did. 5 is not used.
enum class ZKObjectWithIDsCollectionModificationType : long {
    Added = 1,        // one element added or inserted
    Removed = 2,      // one element removed
    Replaced = 3,     // the whole content replaced
    ArrayRemoved = 4, // a list of elements removed
    AllRemoved = 6,   // every element removed
};

// Told before and after every reported mutation of a collection: the first call sees the old
// content, the second the new one. Both are optional; the defaults do nothing.
class ZKObjectWithIDsCollectionDelegate {
  public:
    virtual ~ZKObjectWithIDsCollectionDelegate() = default;

    virtual void objectWithIDsCollectionWillBeModifiedWithType(ZKObjectWithIDsCollection&,
                                                               ZKObjectWithIDsCollectionModificationType) {}
    virtual void objectWithIDsCollectionWasModifiedWithType(ZKObjectWithIDsCollection&,
                                                            ZKObjectWithIDsCollectionModificationType) {}
};
