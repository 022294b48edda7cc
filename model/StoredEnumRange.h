#pragma once

// The values a stored enum takes. An enum that a tree item's persisted key holds specialises this
// with its first and last enumerator, every value between them being one:
//
//   template <> struct StoredEnumRange<Sorting> {
//       static constexpr Sorting first = Sorting::None, last = Sorting::ByDate;
//   };
//
// A stored number outside the range names no enumerator, so it reads as a value of the wrong type
// does (logged, and the property keeps its value). A key of an enum without it does not compile.
template <class E> struct StoredEnumRange;
