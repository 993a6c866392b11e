#include "tests/fakes/resolvedor_falso.hpp"

#include <gio/gio.h>

namespace {

struct Nomes {
  std::map<std::string, std::vector<std::string>> agora;
  std::map<std::string, std::vector<std::string>> depois;
  std::map<std::string, int> consultas;
};
Nomes& nomes() {
  static Nomes n;
  return n;
}

} // namespace

struct FakesResolvedor {
  GResolver pai;
};
struct FakesResolvedorClass {
  GResolverClass pai;
};
G_DEFINE_TYPE(FakesResolvedor, fakes_resolvedor, G_TYPE_RESOLVER)

static GList* fakes_resolvedor_buscar(GResolver*, const gchar* host, GCancellable*, GError** erro) {
  auto& n = nomes();
  ++n.consultas[host];
  auto it = n.agora.find(host);
  if (it == n.agora.end()) {
    g_set_error(erro, G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, "nome desconhecido: %s", host);
    return nullptr;
  }
  GList* l = nullptr;
  for (const auto& a : it->second) l = g_list_append(l, g_inet_address_new_from_string(a.c_str()));
  if (auto d = n.depois.find(host); d != n.depois.end()) {
    it->second = d->second;
    n.depois.erase(d);
  }
  return l;
}

static void fakes_resolvedor_buscar_async(GResolver* r, const gchar* host, GCancellable* c, GAsyncReadyCallback cb,
                                          gpointer d) {
  GTask* t = g_task_new(r, c, cb, d);
  GError* erro = nullptr;
  if (GList* l = fakes_resolvedor_buscar(r, host, c, &erro)) {
    g_task_return_pointer(t, l, reinterpret_cast<GDestroyNotify>(g_resolver_free_addresses));
  } else {
    g_task_return_error(t, erro);
  }
  g_object_unref(t);
}

static GList* fakes_resolvedor_buscar_finish(GResolver*, GAsyncResult* r, GError** erro) {
  return static_cast<GList*>(g_task_propagate_pointer(G_TASK(r), erro));
}

static void fakes_resolvedor_init(FakesResolvedor*) {}
static void fakes_resolvedor_class_init(FakesResolvedorClass* k) {
  auto* r = G_RESOLVER_CLASS(k);
  r->lookup_by_name = fakes_resolvedor_buscar;
  r->lookup_by_name_async = fakes_resolvedor_buscar_async;
  r->lookup_by_name_finish = fakes_resolvedor_buscar_finish;
}

namespace fakes {

ResolvedorFalso::ResolvedorFalso() : anterior_(g_resolver_get_default()) {
  nomes() = {};
  auto* falso = static_cast<GResolver*>(g_object_new(fakes_resolvedor_get_type(), nullptr));
  g_resolver_set_default(falso);
  g_object_unref(falso);
}

ResolvedorFalso::~ResolvedorFalso() {
  g_resolver_set_default(anterior_);
  g_object_unref(anterior_);
  nomes() = {};
}

void ResolvedorFalso::nome(const std::string& host, std::vector<std::string> enderecos) {
  nomes().agora[host] = std::move(enderecos);
}

void ResolvedorFalso::depoisDaPrimeira(const std::string& host, std::vector<std::string> enderecos) {
  nomes().depois[host] = std::move(enderecos);
}

int ResolvedorFalso::consultas(const std::string& host) const {
  auto it = nomes().consultas.find(host);
  return it == nomes().consultas.end() ? 0 : it->second;
}

} // namespace fakes
