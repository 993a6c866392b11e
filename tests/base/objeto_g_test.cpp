#include "base/objeto_g.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Counts the objects finalised, so each test sees exactly which went away.
struct Finais {
  int contagem = 0;
  static void aoFinalizar(gpointer dados, GObject*) { ++static_cast<Finais*>(dados)->contagem; }
  GObject* novo() {
    GObject* o = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    g_object_weak_ref(o, &Finais::aoFinalizar, this);
    return o;
  }
};

TEST(ObjetoG, EachReferenceIsDroppedExactlyOnce) {
  Finais f;
  {
    base::ObjetoG<GObject> a(f.novo());
    base::ObjetoG<GObject> b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    base::ObjetoG<GObject> c(f.novo());
    c = std::move(b); // the object c held goes at once
    EXPECT_EQ(f.contagem, 1);
  }
  EXPECT_EQ(f.contagem, 2);
}

TEST(ObjetoG, SharedAndHandedOverReferences) {
  Finais f;
  GObject* o = f.novo();
  {
    auto outro = base::ObjetoG<GObject>::referenciar(o);
    EXPECT_EQ(outro.get(), o);
  }
  EXPECT_EQ(f.contagem, 0) << "the caller's own reference is untouched";
  base::ObjetoG<GObject> dono(o);
  GObject* solto = dono.soltar();
  EXPECT_FALSE(dono);
  EXPECT_EQ(f.contagem, 0);
  dono.reset(solto);
  dono.reset();
  EXPECT_EQ(f.contagem, 1);
  EXPECT_FALSE(base::ObjetoG<GObject>::referenciar(nullptr));
}

} // namespace
