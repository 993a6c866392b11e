// Local desktop notices through org.freedesktop.Notifications. A click on
// one of ours goes back to the application side as "tocou" {id, acao}.
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/cliente_de_avisos.hpp"
#include "motor/canal.hpp"
#include "motor/vista.hpp"
#include "plataforma/apoio_dos_plugins.hpp"
#include "plataforma/plugins.hpp"

namespace plataforma {

namespace {

namespace apoio = plataforma::apoio;

struct Avisos {
  std::unique_ptr<motor::CanalDeMetodo> canal;
  std::unique_ptr<base::ClienteDeAvisos> cliente;
  std::string nomeDoAplicativo;
  // The application's id of each notice → the server's id of its latest copy.
  std::map<std::int64_t, guint32> doServidor;
  std::map<guint32, std::int64_t> nossos;

  void aoTocar(guint32 n, const char* acao) {
    auto it = nossos.find(n);
    if (it == nossos.end()) return;
    canal->invocar("tocou", motor::Mapa{{"id", it->second}, {"acao", std::string(acao)}});
  }

  void aoSumir(guint32 n) {
    auto it = nossos.find(n);
    if (it == nossos.end()) return;
    if (auto s = doServidor.find(it->second); s != doServidor.end() && s->second == n) doServidor.erase(s);
    nossos.erase(it);
  }
};

using RefDosAvisos = std::shared_ptr<Avisos>;

// The view keeps one reference; each D-Bus call in flight keeps another.
struct PosseDosAvisos {
  RefDosAvisos avisos;
};

struct PedidoAosAvisos {
  RefDosAvisos avisos;
  motor::RespostaPendente resposta;
  std::int64_t id = 0;
};

void aoConectarOsAvisos(GObject*, GAsyncResult* res, gpointer d) {
  auto p = std::shared_ptr<PedidoAosAvisos>(static_cast<PedidoAosAvisos*>(d));
  GError* erro = nullptr;
  GDBusConnection* c = g_bus_get_finish(res, &erro);
  if (!c) {
    p->resposta.erro("sem_barramento", erro ? erro->message : "no session bus");
    g_clear_error(&erro);
    return;
  }
  Avisos* a = p->avisos.get();
  a->cliente = std::make_unique<base::ClienteDeAvisos>(c);
  g_object_unref(c);
  a->cliente->ouvir([a](guint32 n, const char* acao) { a->aoTocar(n, acao); },
                    [a](guint32 n, guint32) { a->aoSumir(n); });
  a->cliente->informar([p](std::optional<base::ClienteDeAvisos::Informacoes> info, const GError* erro) {
    if (!info) {
      p->resposta.erro("servidor_indisponivel", erro ? erro->message : "no notification server");
      return;
    }
    p->resposta.sucesso(motor::Mapa{{"servidor", info->nome}});
  });
}

void tratarChamadaDosAvisos(const RefDosAvisos& avisos, motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
  Avisos* a = avisos.get();
  if (c.metodo == "iniciar") {
    a->nomeDoAplicativo = apoio::texto(c.argumento, "nomeDoAplicativo").value_or("");
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, aoConectarOsAvisos, new PedidoAosAvisos{avisos, std::move(r)});
    return;
  }
  if (c.metodo != "avisar" && c.metodo != "fechar") {
    r.naoImplementado();
    return;
  }
  if (!a->cliente) {
    r.erro("nao_iniciado", "call iniciar first");
    return;
  }
  std::int64_t id = apoio::inteiro(c.argumento, "id").value_or(0);
  guint32 anterior = 0;
  if (auto it = a->doServidor.find(id); it != a->doServidor.end()) anterior = it->second;
  auto pedido = std::make_shared<PedidoAosAvisos>(PedidoAosAvisos{avisos, std::move(r), id});
  if (c.metodo == "fechar") {
    if (!anterior) {
      pedido->resposta.sucesso();
      return;
    }
    // Already gone from the server is as good as closed.
    a->cliente->fechar(anterior, [pedido](const GError*) { pedido->resposta.sucesso(); });
    return;
  }
  base::ClienteDeAvisos::Aviso aviso;
  aviso.aplicativo = a->nomeDoAplicativo;
  // The replaced copy keeps the server's id, so the click still finds us.
  aviso.substitui = anterior;
  aviso.icone = apoio::texto(c.argumento, "icone").value_or("");
  aviso.titulo = apoio::texto(c.argumento, "titulo").value_or("");
  aviso.corpo = apoio::texto(c.argumento, "corpo").value_or("");
  if (const motor::Valor* acoes = c.argumento.em("acoes"); acoes && acoes->eLista()) {
    for (const motor::Valor& a : acoes->lista()) {
      auto chave = apoio::texto(a, "chave");
      auto rotulo = apoio::texto(a, "rotulo");
      if (chave && rotulo) aviso.acoes.emplace_back(*chave, *rotulo);
    }
  }
  a->cliente->notificar(aviso, [pedido](std::optional<std::uint32_t> n, const GError* erro) {
    if (!n) {
      pedido->resposta.erro("aviso_falhou", erro ? erro->message : "Notify failed");
      return;
    }
    Avisos* a = pedido->avisos.get();
    a->doServidor[pedido->id] = *n;
    a->nossos[*n] = pedido->id;
    pedido->resposta.sucesso(static_cast<std::int64_t>(*n));
  });
}

} // namespace

void registrarAvisosLocais(const motor::Registrador& registrador) {
  auto avisos = std::make_shared<Avisos>();
  avisos->canal = std::make_unique<motor::CanalDeMetodo>(registrador.mensageiro(), canalDoPlugin(registrador.nome()));
  std::weak_ptr<Avisos> fraco = avisos;
  avisos->canal->definirTratador([fraco](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
    if (auto a = fraco.lock()) tratarChamadaDosAvisos(a, std::move(c), std::move(r));
  });
  apoio::anexarAVista(registrador.vista(), "zerezi-plugin-" + registrador.nome(),
                      std::make_unique<PosseDosAvisos>(PosseDosAvisos{std::move(avisos)}));
}

} // namespace plataforma
