// CComPtr keeps exactly one reference per non-empty holder, whatever is done to it.
#include <Kinect.h>
#include <atlbase.h>
#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace {

struct Counted {
  int references = 0;
  ULONG AddRef() { return static_cast<ULONG>(++references); }
  ULONG Release() { return static_cast<ULONG>(--references); }
  int value = 7;
};

// What an SDK call does with an out-parameter: stores a pointer with one reference for the caller.
void produce(Counted** out, Counted* object) {
  object->AddRef();
  *out = object;
}

TEST(ComPtrTest, HolderLifetimeKeepsOneReferenceEach) {
  Counted a;
  {
    CComPtr<Counted> first(&a);
    EXPECT_EQ(a.references, 1);
    CComPtr<Counted> copy(first);
    EXPECT_EQ(a.references, 2);
    CComPtr<Counted> moved(std::move(copy));
    EXPECT_EQ(a.references, 2);
    EXPECT_TRUE(!copy);
    EXPECT_EQ(moved->value, 7);
    EXPECT_EQ((*moved).value, 7);
  }
  EXPECT_EQ(a.references, 0);
}

TEST(ComPtrTest, AssignmentTakesTheNewReferenceAndDropsTheOld) {
  Counted a, b;
  CComPtr<Counted> holder(&a);
  holder = &b;
  EXPECT_EQ(a.references, 0);
  EXPECT_EQ(b.references, 1);

  CComPtr<Counted> other(&a);
  holder = other;
  EXPECT_EQ(a.references, 2);
  EXPECT_EQ(b.references, 0);

  CComPtr<Counted>& same = holder;
  holder = same;  // self-assignment must not drop the last reference first
  EXPECT_EQ(a.references, 2);
  holder = holder.p;
  EXPECT_EQ(a.references, 2);

  holder = std::move(other);
  EXPECT_EQ(a.references, 1);
  EXPECT_EQ(other, nullptr);

  holder = nullptr;
  EXPECT_EQ(a.references, 0);
  EXPECT_EQ(holder, nullptr);
  holder = NULL;  // NOLINT: code written for ATL assigns NULL
  EXPECT_TRUE(holder == NULL);
}

TEST(ComPtrTest, ReleaseEmptiesTheHolderOnce) {
  Counted a;
  CComPtr<Counted> holder(&a);
  holder.Release();
  EXPECT_EQ(a.references, 0);
  EXPECT_TRUE(!holder);
  holder.Release();  // empty: nothing more to release
  EXPECT_EQ(a.references, 0);
}

TEST(ComPtrTest, OutParameterFillsTheHolderWithoutAnExtraReference) {
  Counted a;
  {
    CComPtr<Counted> holder;
    produce(&holder, &a);
    EXPECT_EQ(holder, &a);
    EXPECT_NE(holder, nullptr);
    EXPECT_TRUE(holder);
    EXPECT_EQ(a.references, 1);
  }
  EXPECT_EQ(a.references, 0);
}

// The SDK fills an array of holders through the address of the first one.
TEST(ComPtrTest, ArrayOfHoldersIsAnArrayOfPointers) {
  static_assert(sizeof(CComPtr<Counted>) == sizeof(Counted*), "a holder is exactly one pointer");
  Counted objects[3];
  {
    std::array<CComPtr<Counted>, 3> holders;
    Counted** out = &holders[0];
    for (int i = 0; i < 3; ++i) produce(&out[i], &objects[i]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(holders[i], &objects[i]);
  }
  for (const Counted& c : objects) EXPECT_EQ(c.references, 0);
}

#ifndef NDEBUG
TEST(ComPtrDeathTest, OutParameterOfAFullHolderAsserts) {
  Counted a;
  CComPtr<Counted> holder(&a);
  EXPECT_DEATH(static_cast<void>(&holder), "p == nullptr");
}
#endif

}  // namespace
