#include "ui/equipe/imagem_autorizada.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/objeto_g.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "equipe/equipe_api.hpp"
#include "rede/chave_na_origem.hpp"
#include "rede/transporte_http.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace imagem_autorizada_detalhe {

constexpr std::chrono::milliseconds kPrazo{30000};

// One caller waiting for a picture, forgotten when its widget goes.
struct Espera {
  std::unique_ptr<gtk::WidgetVivo> dono;
  std::function<void(GdkPixbuf*)> pronta;
};

// Every caller of one address and width shares one fetch.
struct Busca {
  std::vector<Espera> esperas;
};

struct Guardada {
  base::ObjetoG<GdkPixbuf> imagem;
  std::size_t bytes = 0;
  std::list<std::string>::iterator lugar;
};

struct Estado {
  std::list<std::string> recentes; // the most recently used first
  std::unordered_map<std::string, Guardada> guardadas;
  std::size_t ocupado = 0;
  std::unordered_map<std::string, std::shared_ptr<Busca>> emCurso;
  // Moves with every forgetting, so a fetch begun before it stores nothing.
  std::uint64_t geracao = 0;
  // The account the cached pictures belong to.
  std::optional<InstantaneoDaConta> conta;
  std::shared_ptr<transporte::ClienteHttp> cliente;
};

Estado& estado() {
  static Estado e;
  return e;
}

void esvaziar(Estado& e) {
  e.recentes.clear();
  e.guardadas.clear();
  e.ocupado = 0;
  e.emCurso.clear();
  ++e.geracao;
  e.conta.reset();
  e.cliente.reset();
}

GdkPixbuf* achar(Estado& e, const std::string& chave) {
  auto i = e.guardadas.find(chave);
  if (i == e.guardadas.end()) return nullptr;
  e.recentes.splice(e.recentes.begin(), e.recentes, i->second.lugar);
  return i->second.imagem.get();
}

void guardar(Estado& e, const std::string& chave, base::ObjetoG<GdkPixbuf> imagem) {
  const std::size_t bytes =
      std::size_t(gdk_pixbuf_get_rowstride(imagem.get())) * std::size_t(gdk_pixbuf_get_height(imagem.get()));
  if (bytes > imagem_autorizada::kMaiorCache || e.guardadas.count(chave)) return;
  while (e.ocupado + bytes > imagem_autorizada::kMaiorCache && !e.recentes.empty()) {
    auto i = e.guardadas.find(e.recentes.back());
    e.ocupado -= i->second.bytes;
    e.guardadas.erase(i);
    e.recentes.pop_back();
  }
  e.recentes.push_front(chave);
  e.guardadas.emplace(chave, Guardada{std::move(imagem), bytes, e.recentes.begin()});
  e.ocupado += bytes;
}

// Runs on a worker: the picture at `largura` pixels wide.
base::ObjetoG<GdkPixbuf> decodificar(const std::string& bytes, int largura) {
  GdkPixbufLoader* leitor = gdk_pixbuf_loader_new();
  g_signal_connect(leitor, "size-prepared", G_CALLBACK(+[](GdkPixbufLoader* l, int w, int h, gpointer d) {
                     const int largura = GPOINTER_TO_INT(d);
                     if (w > 0 && h > 0 && largura > 0 && w != largura)
                       gdk_pixbuf_loader_set_size(l, largura, std::max(1, int(std::lround(double(h) * largura / w))));
                   }),
                   GINT_TO_POINTER(largura));
  const bool escreveu =
      gdk_pixbuf_loader_write(leitor, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
  const bool fechou = gdk_pixbuf_loader_close(leitor, nullptr);
  base::ObjetoG<GdkPixbuf> r;
  if (escreveu && fechou) r = base::ObjetoG<GdkPixbuf>::referenciar(gdk_pixbuf_loader_get_pixbuf(leitor));
  g_object_unref(leitor);
  return r;
}

void entregar(std::vector<Espera> esperas, GdkPixbuf* imagem) {
  for (auto& espera : esperas)
    if (!espera.dono || espera.dono->widget()) espera.pronta(imagem);
}

std::unique_ptr<gtk::WidgetVivo> vigiar(GtkWidget* dono) {
  return dono ? std::make_unique<gtk::WidgetVivo>(dono) : nullptr;
}

base::Tarefa<void> buscar(std::string chave, std::string endereco, std::string segredo, int largura,
                          std::shared_ptr<Busca> busca) {
  auto& e = estado();
  const std::uint64_t geracao = e.geracao;
  const InstantaneoDaConta conta = EquipeApi::guarda().capturar();
  if (!e.cliente) e.cliente = transporte::newClient();
  // Held for the whole request, so that forgetting cannot free it underneath.
  const std::shared_ptr<transporte::ClienteHttp> cliente = e.cliente;
  base::ObjetoG<GdkPixbuf> imagem;
  try {
    transporte::PedidoHttp pedido("GET", endereco);
    transporte::manterChaveNaOrigem(pedido.msg());
    pedido.cabecalho("Authorization", "Bearer " + segredo);
    auto envio = transporte::pedirTexto(*cliente, pedido, kPrazo);
    transporte::RespostaHttp resposta = co_await std::move(envio);
    if (resposta.status == 200 && EquipeApi::guarda().atual(conta)) {
      auto decodificacao =
          base::emTrabalhador([corpo = std::move(resposta.corpo), largura] { return decodificar(corpo, largura); });
      imagem = co_await std::move(decodificacao);
    }
  } catch (...) {
    // A picture that cannot be had shows the initial; no one is told.
  }
  if (auto i = e.emCurso.find(chave); i != e.emCurso.end() && i->second == busca) e.emCurso.erase(i);
  // A picture fetched for an account that is gone is nobody's.
  const bool daMesmaVez = e.geracao == geracao && EquipeApi::guarda().atual(conta);
  if (daMesmaVez && imagem) guardar(e, chave, base::ObjetoG<GdkPixbuf>::referenciar(imagem.get()));
  entregar(std::move(busca->esperas), daMesmaVez ? imagem.get() : nullptr);
}

base::Tarefa<void> decodificarNoTrabalhador(std::string bytes, int largura, Espera espera) {
  auto decodificacao = base::emTrabalhador([bytes = std::move(bytes), largura] { return decodificar(bytes, largura); });
  base::ObjetoG<GdkPixbuf> imagem = co_await std::move(decodificacao);
  std::vector<Espera> esperas;
  esperas.push_back(std::move(espera));
  entregar(std::move(esperas), imagem.get());
}

} // namespace imagem_autorizada_detalhe

namespace ia = imagem_autorizada_detalhe;

void carregarImagemDaEquipe(GtkWidget* dono, const std::string& caminho, int largura,
                            std::function<void(GdkPixbuf*)> pronta) {
  if (!pronta) return;
  const std::optional<EquipeApi::Credencial> credencial =
      caminho.empty() ? std::nullopt : EquipeApi::credencialEmCache();
  // Only an address on the credential's own origin ever gets the key.
  const std::optional<std::string> endereco =
      credencial ? EquipeApi::enderecoDaFoto(credencial->baseUrl, caminho) : std::nullopt;
  if (!endereco || largura <= 0) {
    pronta(nullptr);
    return;
  }
  auto& e = ia::estado();
  const InstantaneoDaConta conta = EquipeApi::guarda().capturar();
  if (e.conta && !(*e.conta == conta)) ia::esvaziar(e);
  e.conta = conta;
  const std::string chave = *endereco + " " + std::to_string(largura);
  if (GdkPixbuf* guardada = ia::achar(e, chave)) {
    pronta(guardada);
    return;
  }
  ia::Espera espera{ia::vigiar(dono), std::move(pronta)};
  if (auto i = e.emCurso.find(chave); i != e.emCurso.end()) {
    i->second->esperas.push_back(std::move(espera));
    return;
  }
  auto busca = std::make_shared<ia::Busca>();
  busca->esperas.push_back(std::move(espera));
  e.emCurso.emplace(chave, busca);
  base::disparar(ia::buscar(chave, *endereco, credencial->chave, largura, busca), "carregar uma imagem da equipe");
}

void esquecerImagensDaEquipe() { ia::esvaziar(ia::estado()); }

void decodificarImagem(GtkWidget* dono, std::string bytes, int largura, std::function<void(GdkPixbuf*)> pronta) {
  if (!pronta) return;
  if (bytes.empty() || largura <= 0) {
    pronta(nullptr);
    return;
  }
  base::disparar(
      ia::decodificarNoTrabalhador(std::move(bytes), largura, ia::Espera{ia::vigiar(dono), std::move(pronta)}),
      "ler uma imagem");
}

std::size_t imagem_autorizada::imagensGuardadas() { return ia::estado().guardadas.size(); }

} // namespace zerezi
