// The tray icon: a StatusNotifierItem of our own with a com.canonical.dbusmenu
// menu, registered with org.kde.StatusNotifierWatcher. A click on the icon
// goes back as "ativado", a click on a menu entry as "itemAtivado" {id}.
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "motor/canal.hpp"
#include "motor/vista.hpp"
#include "plataforma/apoio_dos_plugins.hpp"
#include "plataforma/identidade.hpp"
#include "plataforma/plugins.hpp"

namespace plataforma {

namespace {

namespace apoio = plataforma::apoio;

constexpr const char* kVigia = "org.kde.StatusNotifierWatcher";
constexpr const char* kCaminhoDaVigia = "/StatusNotifierWatcher";
constexpr const char* kCaminhoDoItem = "/StatusNotifierItem";
constexpr const char* kCaminhoDoMenu = "/MenuBar";
constexpr int kPrazoMs = 1500;

constexpr const char* kXml = R"xml(<node>
 <interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="ContextMenu"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="Activate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="Scroll"><arg type="i" direction="in"/><arg type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg type="s"/></signal>
 </interface>
 <interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout">
   <arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="as" direction="in"/>
   <arg type="u" direction="out"/><arg type="(ia{sv}av)" direction="out"/>
  </method>
  <method name="GetGroupProperties">
   <arg type="ai" direction="in"/><arg type="as" direction="in"/><arg type="a(ia{sv})" direction="out"/>
  </method>
  <method name="GetProperty">
   <arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/>
  </method>
  <method name="Event">
   <arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="in"/><arg type="u" direction="in"/>
  </method>
  <method name="EventGroup"><arg type="a(isvu)" direction="in"/><arg type="ai" direction="out"/></method>
  <method name="AboutToShow"><arg type="i" direction="in"/><arg type="b" direction="out"/></method>
  <method name="AboutToShowGroup">
   <arg type="ai" direction="in"/><arg type="ai" direction="out"/><arg type="ai" direction="out"/>
  </method>
  <signal name="ItemsPropertiesUpdated"><arg type="a(ia{sv})"/><arg type="a(ias)"/></signal>
  <signal name="LayoutUpdated"><arg type="u"/><arg type="i"/></signal>
  <signal name="ItemActivationRequested"><arg type="i"/><arg type="u"/></signal>
 </interface>
</node>)xml";

struct Item {
  std::int32_t id = 0;
  std::string rotulo;
  bool ativo = true;
  bool separador = false;
};

struct Bandeja;
using Ref = std::shared_ptr<Bandeja>;

struct Bandeja : std::enable_shared_from_this<Bandeja> {
  std::unique_ptr<motor::CanalDeMetodo> canal;
  GDBusConnection* conexao = nullptr;
  GDBusNodeInfo* no = nullptr;
  guint registroDoItem = 0, registroDoMenu = 0, dono = 0, vigiaDoVigia = 0;
  std::string nomeNoBarramento;
  bool nomeAdquirido = false;
  bool registrado = false;
  std::uint32_t revisao = 1;
  std::string icone, titulo, dica;
  // The image's ARGB32 rows in network order (IconPixmap); empty: the theme's icon by name.
  std::string arquivoDoIcone;
  int larguraDoIcone = 0, alturaDoIcone = 0;
  std::vector<std::uint8_t> pixelsDoIcone;
  std::vector<Item> itens;
  // Answer of the first `definir`, kept until the watcher took the item.
  std::vector<motor::RespostaPendente> aguardando;

  ~Bandeja() { retirar(); }

  void retirar() {
    if (conexao) {
      if (registroDoItem) g_dbus_connection_unregister_object(conexao, registroDoItem);
      if (registroDoMenu) g_dbus_connection_unregister_object(conexao, registroDoMenu);
    }
    if (dono) g_bus_unown_name(dono);
    if (vigiaDoVigia) g_bus_unwatch_name(vigiaDoVigia);
    registroDoItem = registroDoMenu = dono = vigiaDoVigia = 0;
    nomeAdquirido = registrado = false;
    g_clear_object(&conexao);
    if (no) g_dbus_node_info_unref(no);
    no = nullptr;
    for (auto& r : aguardando) r.erro("bandeja_removida", "the tray icon was removed");
    aguardando.clear();
  }

  void emitir(const char* caminho, const char* interface, const char* sinal, GVariant* params) {
    if (!conexao || !registroDoItem) {
      if (params) g_variant_unref(g_variant_ref_sink(params));
      return;
    }
    g_dbus_connection_emit_signal(conexao, nullptr, caminho, interface, sinal, params, nullptr);
  }

  void responderAguardando(bool ok, const std::string& mensagem) {
    auto lista = std::move(aguardando);
    aguardando.clear();
    for (auto& r : lista) {
      if (ok) r.sucesso();
      else r.erro("sem_bandeja", mensagem);
    }
  }
};

GVariant* propriedadesDoItem(const Item& i) {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
  if (i.separador) {
    g_variant_builder_add(&b, "{sv}", "type", g_variant_new_string("separator"));
  } else {
    g_variant_builder_add(&b, "{sv}", "label", g_variant_new_string(i.rotulo.c_str()));
    g_variant_builder_add(&b, "{sv}", "enabled", g_variant_new_boolean(i.ativo));
  }
  g_variant_builder_add(&b, "{sv}", "visible", g_variant_new_boolean(TRUE));
  return g_variant_builder_end(&b);
}

GVariant* layout(const Bandeja& b) {
  GVariantBuilder filhos;
  g_variant_builder_init(&filhos, G_VARIANT_TYPE("av"));
  for (const auto& i : b.itens) {
    GVariant* item = g_variant_new("(i@a{sv}@av)", i.id, propriedadesDoItem(i), g_variant_new("av", nullptr));
    g_variant_builder_add(&filhos, "v", item);
  }
  GVariantBuilder raiz;
  g_variant_builder_init(&raiz, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&raiz, "{sv}", "children-display", g_variant_new_string("submenu"));
  return g_variant_new("(u(ia{sv}av))", b.revisao, 0, &raiz, &filhos);
}

const Item* itemDe(const Bandeja& b, std::int32_t id) {
  for (const auto& i : b.itens) {
    if (i.id == id) return &i;
  }
  return nullptr;
}

void aoChamar(GDBusConnection*, const char*, const char*, const char* interface, const char* metodo,
              GVariant* params, GDBusMethodInvocation* inv, gpointer d) {
  auto* b = static_cast<Bandeja*>(d);
  if (g_strcmp0(interface, "org.kde.StatusNotifierItem") == 0) {
    // Only a click on the icon itself opens the window.
    if (g_strcmp0(metodo, "Activate") == 0) {
      b->canal->invocar("ativado", motor::Valor());
    }
    g_dbus_method_invocation_return_value(inv, nullptr);
    return;
  }
  if (g_strcmp0(metodo, "GetLayout") == 0) {
    gint32 pai = 0;
    g_variant_get_child(params, 0, "i", &pai);
    if (pai != 0) {
      // Entries have no submenus.
      const Item* i = itemDe(*b, pai);
      if (!i) {
        g_dbus_method_invocation_return_dbus_error(inv, "com.canonical.dbusmenu.Error.NoSuchItem", "no such item");
        return;
      }
      GVariant* item = g_variant_new("(i@a{sv}@av)", i->id, propriedadesDoItem(*i), g_variant_new("av", nullptr));
      g_dbus_method_invocation_return_value(inv, g_variant_new("(u@(ia{sv}av))", b->revisao, item));
      return;
    }
    g_dbus_method_invocation_return_value(inv, layout(*b));
  } else if (g_strcmp0(metodo, "GetGroupProperties") == 0) {
    GVariantIter* ids;
    g_variant_get(params, "(aias)", &ids, nullptr);
    GVariantBuilder r;
    g_variant_builder_init(&r, G_VARIANT_TYPE("a(ia{sv})"));
    gint32 id;
    while (g_variant_iter_next(ids, "i", &id)) {
      if (const Item* i = itemDe(*b, id)) g_variant_builder_add(&r, "(i@a{sv})", id, propriedadesDoItem(*i));
    }
    g_variant_iter_free(ids);
    g_dbus_method_invocation_return_value(inv, g_variant_new("(a(ia{sv}))", &r));
  } else if (g_strcmp0(metodo, "GetProperty") == 0) {
    gint32 id;
    const char* nome;
    g_variant_get(params, "(i&s)", &id, &nome);
    const Item* i = itemDe(*b, id);
    GVariant* props = i ? g_variant_ref_sink(propriedadesDoItem(*i)) : nullptr;
    GVariant* v = props ? g_variant_lookup_value(props, nome, nullptr) : nullptr;
    if (props) g_variant_unref(props);
    if (!v) {
      g_dbus_method_invocation_return_dbus_error(inv, "com.canonical.dbusmenu.Error.NoSuchProperty", "no such property");
      return;
    }
    g_dbus_method_invocation_return_value(inv, g_variant_new("(v)", v));
    g_variant_unref(v);
  } else if (g_strcmp0(metodo, "Event") == 0 || g_strcmp0(metodo, "EventGroup") == 0) {
    auto aoEvento = [b](gint32 id, const char* tipo) {
      const Item* i = itemDe(*b, id);
      if (i && i->ativo && !i->separador && g_strcmp0(tipo, "clicked") == 0) {
        b->canal->invocar("itemAtivado", motor::Mapa{{"id", static_cast<std::int64_t>(id)}});
      }
    };
    if (g_strcmp0(metodo, "Event") == 0) {
      gint32 id;
      const char* tipo;
      g_variant_get(params, "(i&svu)", &id, &tipo, nullptr, nullptr);
      aoEvento(id, tipo);
      g_dbus_method_invocation_return_value(inv, nullptr);
    } else {
      GVariantIter* eventos;
      g_variant_get(params, "(a(isvu))", &eventos);
      gint32 id;
      const char* tipo;
      GVariant* dado;
      guint32 quando;
      while (g_variant_iter_next(eventos, "(i&svu)", &id, &tipo, &dado, &quando)) {
        aoEvento(id, tipo);
        g_variant_unref(dado);
      }
      g_variant_iter_free(eventos);
      g_dbus_method_invocation_return_value(inv, g_variant_new("(@ai)", g_variant_new("ai", nullptr)));
    }
  } else if (g_strcmp0(metodo, "AboutToShow") == 0) {
    g_dbus_method_invocation_return_value(inv, g_variant_new("(b)", FALSE));
  } else if (g_strcmp0(metodo, "AboutToShowGroup") == 0) {
    g_dbus_method_invocation_return_value(
        inv, g_variant_new("(@ai@ai)", g_variant_new("ai", nullptr), g_variant_new("ai", nullptr)));
  } else {
    g_dbus_method_invocation_return_dbus_error(inv, "org.freedesktop.DBus.Error.UnknownMethod", metodo);
  }
}

GVariant* pixmapDe(const Bandeja& b) {
  GVariantBuilder r;
  g_variant_builder_init(&r, G_VARIANT_TYPE("a(iiay)"));
  if (!b.pixelsDoIcone.empty()) {
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, b.pixelsDoIcone.data(), b.pixelsDoIcone.size(), 1);
    g_variant_builder_add(&r, "(ii@ay)", b.larguraDoIcone, b.alturaDoIcone, bytes);
  }
  return g_variant_builder_end(&r);
}

// Reads a PNG into the ARGB32 rows of IconPixmap; false when it cannot be read.
bool carregarIcone(Bandeja& b, const std::string& arquivo, std::string& erro) {
  GError* e = nullptr;
  GdkPixbuf* lido = gdk_pixbuf_new_from_file_at_scale(arquivo.c_str(), 64, 64, TRUE, &e);
  if (!lido) {
    erro = e ? e->message : "cannot read " + arquivo;
    g_clear_error(&e);
    return false;
  }
  GdkPixbuf* p = gdk_pixbuf_get_has_alpha(lido) ? g_object_ref(lido) : gdk_pixbuf_add_alpha(lido, FALSE, 0, 0, 0);
  g_object_unref(lido);
  const int w = gdk_pixbuf_get_width(p), h = gdk_pixbuf_get_height(p), passo = gdk_pixbuf_get_rowstride(p);
  const guchar* origem = gdk_pixbuf_read_pixels(p);
  std::vector<std::uint8_t> argb(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const guchar* px = origem + y * passo + x * 4;
      std::uint8_t* d = argb.data() + (static_cast<std::size_t>(y) * w + x) * 4;
      d[0] = px[3], d[1] = px[0], d[2] = px[1], d[3] = px[2];
    }
  }
  g_object_unref(p);
  b.arquivoDoIcone = arquivo;
  b.larguraDoIcone = w;
  b.alturaDoIcone = h;
  b.pixelsDoIcone = std::move(argb);
  return true;
}

GVariant* aoLer(GDBusConnection*, const char*, const char*, const char* interface, const char* nome, GError**,
                gpointer d) {
  auto* b = static_cast<Bandeja*>(d);
  std::string n = nome;
  if (g_strcmp0(interface, "com.canonical.dbusmenu") == 0) {
    if (n == "Version") return g_variant_new_uint32(3);
    if (n == "TextDirection") return g_variant_new_string("ltr");
    if (n == "Status") return g_variant_new_string("normal");
    if (n == "IconThemePath") return g_variant_new("as", nullptr);
    return nullptr;
  }
  if (n == "Category") return g_variant_new_string("ApplicationStatus");
  if (n == "Id") return g_variant_new_string(kIdDaAplicacao);
  if (n == "Title") return g_variant_new_string(b->titulo.c_str());
  if (n == "Status") return g_variant_new_string("Active");
  if (n == "WindowId") return g_variant_new_int32(0);
  if (n == "IconName") return g_variant_new_string(b->icone.c_str());
  if (n == "IconPixmap") return pixmapDe(*b);
  if (n == "OverlayIconName" || n == "AttentionIconName") return g_variant_new_string("");
  if (n == "ToolTip") {
    return g_variant_new("(s@a(iiay)ss)", b->icone.c_str(), pixmapDe(*b), b->titulo.c_str(),
                         b->dica.c_str());
  }
  if (n == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (n == "Menu") return g_variant_new_object_path(kCaminhoDoMenu);
  return nullptr;
}

const GDBusInterfaceVTable kTabela = {aoChamar, aoLer, nullptr, {}};

struct Chamada {
  std::weak_ptr<Bandeja> bandeja;
};

void aoRegistrarNaVigia(GObject* fonte, GAsyncResult* res, gpointer d) {
  std::unique_ptr<Chamada> c(static_cast<Chamada*>(d));
  GError* erro = nullptr;
  GVariant* v = g_dbus_connection_call_finish(G_DBUS_CONNECTION(fonte), res, &erro);
  auto b = c->bandeja.lock();
  if (v) g_variant_unref(v);
  if (!b) {
    g_clear_error(&erro);
    return;
  }
  b->registrado = v != nullptr;
  b->responderAguardando(v != nullptr, erro ? erro->message : "");
  g_clear_error(&erro);
}

void registrarNaVigia(const Ref& b) {
  if (!b->conexao || !b->nomeAdquirido) return;
  g_dbus_connection_call(b->conexao, kVigia, kCaminhoDaVigia, kVigia, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", b->nomeNoBarramento.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, kPrazoMs,
                         nullptr, aoRegistrarNaVigia, new Chamada{b});
}

// Keeps a weak reference for the name callbacks, which outlive nothing.
struct Fraca {
  std::weak_ptr<Bandeja> b;
};

void publicar(const Ref& b, GDBusConnection* c) {
  b->conexao = c;
  GError* erro = nullptr;
  b->no = g_dbus_node_info_new_for_xml(kXml, &erro);
  g_assert_no_error(erro);
  b->registroDoItem = g_dbus_connection_register_object(c, kCaminhoDoItem, b->no->interfaces[0], &kTabela, b.get(),
                                                        nullptr, &erro);
  if (b->registroDoItem) {
    b->registroDoMenu = g_dbus_connection_register_object(c, kCaminhoDoMenu, b->no->interfaces[1], &kTabela, b.get(),
                                                          nullptr, &erro);
  }
  if (!b->registroDoItem || !b->registroDoMenu) {
    std::string m = erro ? erro->message : "cannot export the tray item";
    g_clear_error(&erro);
    b->retirar();
    b->responderAguardando(false, m);
    return;
  }
  static int contador = 0;
  b->nomeNoBarramento = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++contador);
  b->dono = g_bus_own_name_on_connection_with_closures(
      c, b->nomeNoBarramento.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
      g_cclosure_new(G_CALLBACK(+[](GDBusConnection*, const char*, gpointer d) {
                       if (auto bb = static_cast<Fraca*>(d)->b.lock()) {
                         bb->nomeAdquirido = true;
                         registrarNaVigia(bb);
                       }
                     }),
                     new Fraca{b}, [](gpointer d, GClosure*) { delete static_cast<Fraca*>(d); }),
      g_cclosure_new(G_CALLBACK(+[](GDBusConnection*, const char*, gpointer d) {
                       auto bb = static_cast<Fraca*>(d)->b.lock();
                       if (bb && !bb->nomeAdquirido) bb->responderAguardando(false, "the bus name was refused");
                     }),
                     new Fraca{b}, [](gpointer d, GClosure*) { delete static_cast<Fraca*>(d); }));
  // A watcher that comes back (the panel restarted) must learn of us again.
  b->vigiaDoVigia = g_bus_watch_name_on_connection_with_closures(
      c, kVigia, G_BUS_NAME_WATCHER_FLAGS_NONE,
      g_cclosure_new(G_CALLBACK(+[](GDBusConnection*, const char*, const char*, gpointer d) {
                       auto bb = static_cast<Fraca*>(d)->b.lock();
                       if (bb && bb->nomeAdquirido && bb->registrado) registrarNaVigia(bb);
                     }),
                     new Fraca{b}, [](gpointer d, GClosure*) { delete static_cast<Fraca*>(d); }),
      nullptr);
}

void aoConectar(GObject*, GAsyncResult* res, gpointer d) {
  std::unique_ptr<Chamada> ch(static_cast<Chamada*>(d));
  GError* erro = nullptr;
  GDBusConnection* c = g_bus_get_finish(res, &erro);
  auto b = ch->bandeja.lock();
  if (!b || !c) {
    if (b) b->responderAguardando(false, erro ? erro->message : "no session bus");
    g_clear_error(&erro);
    if (c) g_object_unref(c);
    return;
  }
  publicar(b, c);
}

struct Consulta {
  motor::RespostaPendente resposta;
};

void aoPerguntarDono(GObject* fonte, GAsyncResult* res, gpointer d) {
  std::unique_ptr<Consulta> c(static_cast<Consulta*>(d));
  GVariant* v = g_dbus_connection_call_finish(G_DBUS_CONNECTION(fonte), res, nullptr);
  gboolean ha = FALSE;
  if (v) {
    g_variant_get(v, "(b)", &ha);
    g_variant_unref(v);
  }
  c->resposta.sucesso(static_cast<bool>(ha));
}

struct ConsultaComPrazo {
  motor::RespostaPendente resposta;
  int prazoMs = 2000;
};

void aoConectarParaPerguntar(GObject*, GAsyncResult* res, gpointer d) {
  std::unique_ptr<ConsultaComPrazo> c(static_cast<ConsultaComPrazo*>(d));
  GDBusConnection* con = g_bus_get_finish(res, nullptr);
  if (!con) {
    c->resposta.sucesso(false);
    return;
  }
  // A panel's tray is there when someone owns the watcher's name; a hung
  // bus counts as none after the deadline.
  g_dbus_connection_call(con, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "NameHasOwner", g_variant_new("(s)", kVigia), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
                         c->prazoMs, nullptr, aoPerguntarDono, new Consulta{std::move(c->resposta)});
  g_object_unref(con);
}

void tratar(const Ref& b, motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
  if (c.metodo == "disponivel") {
    int prazo = static_cast<int>(apoio::inteiro(c.argumento, "prazoMs").value_or(2000));
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, aoConectarParaPerguntar, new ConsultaComPrazo{std::move(r), prazo});
  } else if (c.metodo == "definir") {
    const motor::Valor& a = c.argumento;
    std::string icone = apoio::texto(a, "icone").value_or(b->icone);
    std::string titulo = apoio::texto(a, "titulo").value_or(b->titulo);
    std::string dica = apoio::texto(a, "dica").value_or(b->dica);
    bool imagemNova = false;
    if (auto arquivo = apoio::texto(a, "arquivoDoIcone"); arquivo && *arquivo != b->arquivoDoIcone) {
      std::string erro;
      if (!carregarIcone(*b, *arquivo, erro)) {
        r.erro("icone_ilegivel", erro);
        return;
      }
      imagemNova = true;
    }
    std::vector<Item> itens;
    if (const motor::Valor* lista = a.em("itens"); lista && lista->eLista()) {
      for (const auto& v : lista->lista()) {
        Item i;
        i.id = static_cast<std::int32_t>(apoio::inteiro(v, "id").value_or(0));
        i.rotulo = apoio::texto(v, "rotulo").value_or("");
        i.ativo = apoio::booleano(v, "ativo").value_or(true);
        i.separador = apoio::booleano(v, "separador").value_or(false);
        // Id 0 is the menu's root.
        if (i.id > 0) itens.push_back(std::move(i));
      }
    }
    bool mudouIcone = imagemNova || icone != b->icone, mudouTitulo = titulo != b->titulo, mudouDica = dica != b->dica;
    b->icone = std::move(icone);
    b->titulo = std::move(titulo);
    b->dica = std::move(dica);
    b->itens = std::move(itens);
    ++b->revisao;
    if (b->registrado) {
      if (mudouIcone) b->emitir(kCaminhoDoItem, "org.kde.StatusNotifierItem", "NewIcon", nullptr);
      if (mudouTitulo) b->emitir(kCaminhoDoItem, "org.kde.StatusNotifierItem", "NewTitle", nullptr);
      if (mudouDica || mudouTitulo) b->emitir(kCaminhoDoItem, "org.kde.StatusNotifierItem", "NewToolTip", nullptr);
      b->emitir(kCaminhoDoMenu, "com.canonical.dbusmenu", "LayoutUpdated", g_variant_new("(ui)", b->revisao, 0));
      r.sucesso();
      return;
    }
    b->aguardando.push_back(std::move(r));
    if (!b->conexao && b->aguardando.size() == 1) {
      g_bus_get(G_BUS_TYPE_SESSION, nullptr, aoConectar, new Chamada{b});
    } else if (b->conexao && b->nomeAdquirido) {
      registrarNaVigia(b);
    }
  } else if (c.metodo == "remover") {
    b->retirar();
    r.sucesso();
  } else {
    r.naoImplementado();
  }
}

struct Posse {
  Ref bandeja;
};

} // namespace

void registrarIconeDaBandeja(const motor::Registrador& registrador) {
  auto b = std::make_shared<Bandeja>();
  b->icone = kIdDaAplicacao;
  b->canal = std::make_unique<motor::CanalDeMetodo>(registrador.mensageiro(), canalDoPlugin(registrador.nome()));
  std::weak_ptr<Bandeja> fraco = b;
  b->canal->definirTratador([fraco](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
    if (auto bb = fraco.lock()) tratar(bb, std::move(c), std::move(r));
  });
  apoio::anexarAVista(registrador.vista(), "zerezi-plugin-" + registrador.nome(),
                      std::make_unique<Posse>(Posse{std::move(b)}));
}

} // namespace plataforma
