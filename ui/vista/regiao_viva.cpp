#include "ui/vista/regiao_viva.hpp"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

namespace zerezi::gtk {

namespace {

// The attributes a screen reader reads for a live region, on the region and
// for what it contains. The toolkit's accessibility layer has no call to
// announce text, so the region is how streamed text reaches the reader.
constexpr const char* kAtributosDaRegiao[][2] = {
    {"live", "polite"},          {"container-live", "polite"},
    {"atomic", "false"},         {"container-atomic", "false"},
    {"relevant", "additions"},   {"container-relevant", "additions"},
};

struct ZereziRegiaoVivaAcessivel {
  GtkContainerAccessible pai;
};

struct ZereziRegiaoVivaAcessivelClass {
  GtkContainerAccessibleClass pai;
};

GType zerezi_regiao_viva_acessivel_get_type();
G_DEFINE_TYPE(ZereziRegiaoVivaAcessivel, zerezi_regiao_viva_acessivel, GTK_TYPE_CONTAINER_ACCESSIBLE)

AtkAttributeSet* atributosDaRegiao(AtkObject* objeto) {
  AtkAttributeSet* lista = ATK_OBJECT_CLASS(zerezi_regiao_viva_acessivel_parent_class)->get_attributes(objeto);
  for (const auto& [nome, valor] : kAtributosDaRegiao) {
    auto* a = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    a->name = g_strdup(nome);
    a->value = g_strdup(valor);
    lista = g_slist_append(lista, a);
  }
  return lista;
}

void zerezi_regiao_viva_acessivel_class_init(ZereziRegiaoVivaAcessivelClass* c) {
  ATK_OBJECT_CLASS(c)->get_attributes = atributosDaRegiao;
}

void zerezi_regiao_viva_acessivel_init(ZereziRegiaoVivaAcessivel*) {}

struct ZereziRegiaoViva {
  GtkBox pai;
};

struct ZereziRegiaoVivaClass {
  GtkBoxClass pai;
};

GType zerezi_regiao_viva_get_type();
G_DEFINE_TYPE(ZereziRegiaoViva, zerezi_regiao_viva, GTK_TYPE_BOX)

void zerezi_regiao_viva_class_init(ZereziRegiaoVivaClass* c) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(c), zerezi_regiao_viva_acessivel_get_type());
  gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(c), ATK_ROLE_SECTION);
}

void zerezi_regiao_viva_init(ZereziRegiaoViva*) {}

} // namespace

GtkWidget* regiaoViva() {
  return GTK_WIDGET(g_object_new(zerezi_regiao_viva_get_type(), "orientation", GTK_ORIENTATION_VERTICAL, nullptr));
}

} // namespace zerezi::gtk
