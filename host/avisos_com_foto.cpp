#include "host/avisos_com_foto.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/cliente_de_avisos.hpp"
#include "motor/canal.hpp"

namespace host {

namespace {

constexpr const char* kChaveDoDono = "zerezi-avisos-com-foto";
constexpr const char* kCanal = "zerezi/avisos_com_foto";
constexpr const char* kInterfaceDunst = "org.dunstproject.cmd0";
constexpr const char* kNomeDoAplicativo = "Chat Zerezi IA";

struct AvisosComFoto {
  struct Item {
    std::int64_t id;
    std::string marca;
  };

  std::unique_ptr<motor::CanalDeMetodo> canal;
  // Talks to the server's unique name and hears only it.
  std::unique_ptr<base::ClienteDeAvisos> cliente;
  // The registration's reference plus one per D-Bus call whose reply needs us.
  int referencias = 1;
  bool vivo = true;
  std::map<guint32, Item> vivos;
  std::map<guint32, Item> abertos;
  bool historico = false;
  std::map<std::int64_t, std::string> ultimasMarcas;
};

struct AvisoFotoLimpeza {
  motor::RespostaPendente resposta;
  int pendentes = 1;
  bool tudoCerto = true;
  bool conta = false;
};

struct AvisoFotoFechamento {
  AvisosComFoto* estado;
  guint32 n;
  AvisoFotoLimpeza* limpeza;
};

// One Notify in flight.
struct AvisoFotoEnvio {
  AvisosComFoto* estado;
  AvisosComFoto::Item item;
  motor::RespostaPendente resposta;
};

void aviso_foto_soltar(AvisosComFoto* e) {
  if (--e->referencias > 0) return;
  e->canal.reset();
  delete e;
}

bool marcaAtual(const AvisosComFoto* e, const AvisosComFoto::Item& item) {
  auto it = e->ultimasMarcas.find(item.id);
  return it != e->ultimasMarcas.end() && it->second == item.marca;
}

std::vector<guint32> abertosDe(const AvisosComFoto* e, const std::int64_t* id) {
  std::vector<guint32> ns;
  for (const auto& [n, item] : e->abertos)
    if (!id || item.id == *id) ns.push_back(n);
  return ns;
}

void aviso_foto_limpeza_fim(AvisosComFoto* e, AvisoFotoLimpeza* l, bool ok) {
  l->tudoCerto = l->tudoCerto && ok;
  if (--l->pendentes > 0) return;
  if (e->vivo) {
    if (l->conta)
      l->resposta.sucesso(l->tudoCerto);
    else
      l->resposta.sucesso();
  }
  delete l;
}

void aviso_foto_fechamento_fim(AvisoFotoFechamento* f, bool ok) {
  AvisosComFoto* e = f->estado;
  // A failed closing stays in the opened table, so a later clean-up retries it.
  if (ok) e->abertos.erase(f->n);
  if (f->limpeza) aviso_foto_limpeza_fim(e, f->limpeza, ok);
  delete f;
  aviso_foto_soltar(e);
}

bool terminou(const GError* erro, guint32 n, const char* metodo) {
  if (!erro) return true;
  g_message("notification %u: %s failed: %s", n, metodo, erro->message);
  return false;
}

void aoFechar(AvisoFotoFechamento* f, const GError* erro) {
  bool ok = terminou(erro, f->n, "CloseNotification");
  if (ok && f->estado->historico) {
    f->estado->cliente->chamar(kInterfaceDunst, "NotificationRemoveFromHistory", g_variant_new("(u)", f->n),
                               [f](const GError* erro) {
                                 aviso_foto_fechamento_fim(f, terminou(erro, f->n, "NotificationRemoveFromHistory"));
                               });
    return;
  }
  aviso_foto_fechamento_fim(f, ok);
}

void aviso_foto_fechar(AvisosComFoto* e, guint32 n, AvisoFotoLimpeza* limpeza) {
  ++e->referencias;
  if (limpeza) ++limpeza->pendentes;
  auto* f = new AvisoFotoFechamento{e, n, limpeza};
  e->cliente->fechar(n, [f](const GError* erro) { aoFechar(f, erro); });
}

bool marcaValida(const std::string& m) {
  if (m.size() != 36) return false;
  for (std::size_t i = 0; i < m.size(); ++i) {
    char c = m[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

// A text D-Bus can carry: valid UTF-8 without NUL bytes (GVariant rejects the rest).
const std::string* textoEm(const motor::Valor& mapa, const char* chave) {
  const motor::Valor* v = mapa.em(chave);
  if (!v || !v->eTexto()) return nullptr;
  const std::string& s = v->texto();
  if (!g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return nullptr;
  return &s;
}

void aoNotificar(AvisoFotoEnvio* dados, std::optional<std::uint32_t> id, const GError* erro) {
  std::unique_ptr<AvisoFotoEnvio> envio(dados);
  AvisosComFoto* e = envio->estado;
  const AvisosComFoto::Item& item = envio->item;
  bool mostrado = false;
  if (id) {
    const guint32 n = *id;
    e->abertos[n] = item;
    if (e->vivo && marcaAtual(e, item)) {
      e->vivos[n] = item;
      mostrado = true;
    } else {
      // Superseded while in flight: take it off the screen now that its id is known.
      aviso_foto_fechar(e, n, nullptr);
    }
  } else {
    g_debug("Notify for id %" G_GINT64_FORMAT " failed: %s", item.id, erro ? erro->message : "no answer");
    if (marcaAtual(e, item)) e->ultimasMarcas.erase(item.id);
  }
  if (e->vivo) envio->resposta.sucesso(mostrado);
  aviso_foto_soltar(e);
}

void mostrar(AvisosComFoto* e, const motor::Valor& arg, motor::RespostaPendente resposta) {
  const motor::Valor* id = arg.em("id");
  const std::string* marca = textoEm(arg, "marca");
  const std::string* titulo = textoEm(arg, "titulo");
  const std::string* texto = textoEm(arg, "texto");
  const std::string* imagem = textoEm(arg, "imagem");
  if (!id || !id->eInteiro() || !marca || !titulo || !texto || !imagem || !marcaValida(*marca)) {
    resposta.sucesso(false);
    return;
  }
  AvisosComFoto::Item item{id->inteiro(), *marca};
  e->ultimasMarcas[item.id] = item.marca;
  for (auto it = e->vivos.begin(); it != e->vivos.end();) {
    if (it->second.id == item.id) {
      aviso_foto_fechar(e, it->first, nullptr);
      it = e->vivos.erase(it);
    } else {
      ++it;
    }
  }

  base::ClienteDeAvisos::Aviso aviso;
  aviso.aplicativo = kNomeDoAplicativo;
  aviso.icone = *imagem;
  aviso.titulo = *titulo;
  aviso.corpo = *texto;
  aviso.imagem = *imagem;
  aviso.transitorio = true;

  ++e->referencias;
  auto* envio = new AvisoFotoEnvio{e, std::move(item), std::move(resposta)};
  e->cliente->notificar(aviso, [envio](std::optional<std::uint32_t> id, const GError* erro) {
    aoNotificar(envio, id, erro);
  });
}

void limpar(AvisosComFoto* e, const motor::ChamadaDeMetodo& chamada, motor::RespostaPendente resposta) {
  auto* l = new AvisoFotoLimpeza{std::move(resposta), 1, true, chamada.metodo == "limparConta"};
  if (l->conta) {
    e->ultimasMarcas.clear();
    for (guint32 n : abertosDe(e, nullptr)) aviso_foto_fechar(e, n, l);
    e->vivos.clear();
  } else if (chamada.argumento.eInteiro()) {
    std::int64_t id = chamada.argumento.inteiro();
    e->ultimasMarcas.erase(id);
    for (guint32 n : abertosDe(e, &id)) aviso_foto_fechar(e, n, l);
    std::erase_if(e->vivos, [id](const auto& par) { return par.second.id == id; });
  }
  aviso_foto_limpeza_fim(e, l, true);
}

void aviso_foto_chamada(AvisosComFoto* e, motor::ChamadaDeMetodo chamada, motor::RespostaPendente resposta) {
  if (chamada.metodo == "mostrar")
    mostrar(e, chamada.argumento, std::move(resposta));
  else if (chamada.metodo == "limpar" || chamada.metodo == "limparConta")
    limpar(e, chamada, std::move(resposta));
  else
    resposta.naoImplementado();
}

void aviso_foto_tocou(AvisosComFoto* e, guint32 n, const char* acao) {
  if (!e->vivo) return;
  auto it = e->vivos.find(n);
  if (it == e->vivos.end() || std::strcmp(acao, "default") != 0 || !marcaAtual(e, it->second)) return;
  e->canal->invocar("abrir", motor::Mapa{{"id", it->second.id}, {"marca", it->second.marca}});
}

void aviso_foto_sumiu(AvisosComFoto* e, guint32 n) {
  if (!e->vivo) return;
  auto it = e->vivos.find(n);
  if (it == e->vivos.end()) return;
  if (marcaAtual(e, it->second)) e->ultimasMarcas.erase(it->second.id);
  e->vivos.erase(it);
  // On dunst this also takes it out of the history.
  aviso_foto_fechar(e, n, nullptr);
}

void aviso_foto_desmontar(gpointer dados) {
  auto* e = static_cast<AvisosComFoto*>(dados);
  e->vivo = false;
  e->ultimasMarcas.clear();
  e->cliente->pararDeOuvir();
  e->canal->definirTratador({});
  for (guint32 n : abertosDe(e, nullptr)) aviso_foto_fechar(e, n, nullptr);
  aviso_foto_soltar(e);
}

void aoDestruirDono(GtkWidget* dono, gpointer) { g_object_set_data(G_OBJECT(dono), kChaveDoDono, nullptr); }

bool ofereceHistorico(const base::ClienteDeAvisos& cliente) {
  auto info = cliente.informarAgora();
  if (!info || info->nome != "dunst" || info->versao.empty()) return false;

  GVariant* xml = cliente.chamarAgora("org.freedesktop.DBus.Introspectable", "Introspect", nullptr, "(s)");
  if (!xml) return false;
  const gchar* texto = nullptr;
  g_variant_get(xml, "(&s)", &texto);
  GDBusNodeInfo* no = g_dbus_node_info_new_for_xml(texto, nullptr);
  g_variant_unref(xml);
  if (!no) return false;
  bool tem = false;
  if (GDBusInterfaceInfo* i = g_dbus_node_info_lookup_interface(no, kInterfaceDunst)) {
    GDBusMethodInfo* m = g_dbus_interface_info_lookup_method(i, "NotificationRemoveFromHistory");
    tem = m && m->in_args && m->in_args[0] && !m->in_args[1] && std::strcmp(m->in_args[0]->signature, "u") == 0;
  }
  g_dbus_node_info_unref(no);
  return tem;
}

} // namespace

bool registrar_avisos_com_foto(motor::Mensageiro nativo, GObject* dono) {
  GError* erro = nullptr;
  GDBusConnection* conexao = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &erro);
  if (!conexao) {
    g_message("no session bus, so no desktop notifications with a picture: %s", erro->message);
    g_error_free(erro);
    return false;
  }
  bool ok = registrar_avisos_com_foto(std::move(nativo), dono, conexao);
  g_object_unref(conexao);
  return ok;
}

bool registrar_avisos_com_foto(motor::Mensageiro nativo, GObject* dono, GDBusConnection* conexao) {
  std::string servidor = base::ClienteDeAvisos::donoDoServico(conexao);
  if (servidor.empty()) {
    // Lets the bus start a server that is installed but not yet running.
    if (base::ClienteDeAvisos(conexao).informarAgora()) servidor = base::ClienteDeAvisos::donoDoServico(conexao);
  }
  if (servidor.empty()) {
    g_message("no notification server on the session bus, so no desktop notifications with a picture");
    return false;
  }

  // An earlier registration on the same owner goes first, or its teardown
  // would remove the handler installed below.
  g_object_set_data(dono, kChaveDoDono, nullptr);

  auto* e = new AvisosComFoto;
  e->cliente = std::make_unique<base::ClienteDeAvisos>(conexao, servidor, servidor);
  e->historico = ofereceHistorico(*e->cliente);
  e->canal = std::make_unique<motor::CanalDeMetodo>(std::move(nativo), kCanal);
  e->cliente->ouvir([e](guint32 n, const char* acao) { aviso_foto_tocou(e, n, acao); },
                    [e](guint32 n, guint32) { aviso_foto_sumiu(e, n); });
  e->canal->definirTratador([e](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
    aviso_foto_chamada(e, std::move(c), std::move(r));
  });
  g_object_set_data_full(dono, kChaveDoDono, e, aviso_foto_desmontar);
  if (GTK_IS_WIDGET(dono)) {
    g_signal_handlers_disconnect_by_func(dono, reinterpret_cast<gpointer>(aoDestruirDono), nullptr);
    g_signal_connect(dono, "destroy", G_CALLBACK(aoDestruirDono), nullptr);
  }
  return true;
}

} // namespace host
