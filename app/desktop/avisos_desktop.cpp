#include "app/desktop/avisos_desktop.hpp"

#include <glib.h>

#include <algorithm>

#include "app/desktop/contrato_aviso.hpp"
#include "app/estado/nucleo/processo.hpp"
#include "base/sinal.hpp"
#include "base/texto.hpp"
#include "base/vez_na_fila.hpp"
#include "motor/canal.hpp"
#include "motor/entrada.hpp"

namespace zerezi {

namespace {

constexpr const char* kCanal = "zerezi/avisos_com_foto";
constexpr std::size_t kMaximoDeAvisos = 128;

std::string marcaNova() {
  gchar* u = g_uuid_string_random();
  std::string m = base::minusculasAscii(u);
  g_free(u);
  return m;
}

} // namespace

AvisosDesktop& AvisosDesktop::instance() {
  static AvisosDesktop a;
  return a;
}

AvisosDesktop::~AvisosDesktop() = default;

void AvisosDesktop::usarMensageiro(const motor::Mensageiro& m) {
  canal_ = std::make_unique<motor::CanalDeMetodo>(m, kCanal);
  instalado_ = false;
}

AvisosDesktop::Entrada* AvisosDesktop::_entrada(std::int64_t id) {
  auto it = std::find_if(atuais_.begin(), atuais_.end(), [id](const auto& p) { return p.first == id; });
  return it == atuais_.end() ? nullptr : &it->second;
}

bool AvisosDesktop::_atual(std::int64_t id, const std::string& marca, std::uint64_t geracao) {
  if (geracao != geracao_) return false;
  const Entrada* e = _entrada(id);
  return e && e->marca == marca;
}

void AvisosDesktop::_apagar(std::int64_t id) {
  std::erase_if(atuais_, [id](const auto& p) { return p.first == id; });
}

void AvisosDesktop::_instalar() {
  if (!canal_) {
    if (motor::Aplicativo* app = processo::aplicativo()) usarMensageiro(app->mensageiro());
  }
  if (!canal_ || instalado_) return;
  instalado_ = true;
  canal_->definirTratador([this](motor::ChamadaDeMetodo chamada, motor::RespostaPendente r) {
    r.sucesso();
    if (chamada.metodo != "abrir" || !chamada.argumento.eMapa()) return;
    const motor::Valor* id = chamada.argumento.em("id");
    const motor::Valor* marca = chamada.argumento.em("marca");
    if (!id || !id->eInteiro() || !marca || !marca->eTexto()) return;
    const Entrada* e = _entrada(id->inteiro());
    if (!e || e->marca != marca->texto() || !e->tocar) return;
    auto tocar = e->tocar;
    tocar();
  });
}

base::Tarefa<motor::Resposta> AvisosDesktop::_chamar(std::string metodo, std::int64_t id, const std::string* marca,
                                                     std::uint64_t geracao, std::string imagem, std::string texto,
                                                     std::string titulo) {
  base::VezNaFila vez(fila_);
  auto espera = vez.esperar();
  co_await std::move(espera);
  if (metodo == "mostrar" && !_atual(id, *marca, geracao)) co_return motor::Resposta::sucesso(false);
  if (!canal_) co_return motor::Resposta::naoImplementada();
  motor::Valor argumento;
  if (metodo == "mostrar") {
    std::string xml = contrato_aviso::xmlDoToast(imagem, texto, titulo);
    argumento = motor::Mapa{{"id", id},
                            {"marca", *marca},
                            {"titulo", std::move(titulo)},
                            {"texto", std::move(texto)},
                            {"imagem", std::move(imagem)},
                            {"xml", std::move(xml)}};
  } else if (metodo == "limpar") {
    argumento = motor::Valor(id);
  }
  auto chamada = canal_->chamar(std::move(metodo), std::move(argumento));
  motor::Resposta r = co_await chamada;
  co_return r;
}

base::Tarefa<bool> AvisosDesktop::mostrar(std::function<void()> tocar, std::int64_t id, std::string imagem,
                                          std::string texto, std::string titulo) {
  _instalar();
  const std::string marca = marcaNova();
  const std::uint64_t geracao = geracao_;
  if (Entrada* e = _entrada(id)) {
    *e = Entrada{marca, std::move(tocar)};
  } else {
    atuais_.emplace_back(id, Entrada{marca, std::move(tocar)});
  }
  if (atuais_.size() > kMaximoDeAvisos) {
    auto limpeza = limpar(atuais_.front().first);
    co_await std::move(limpeza);
  }
  auto chamada = _chamar("mostrar", id, &marca, geracao, std::move(imagem), std::move(texto), std::move(titulo));
  motor::Resposta r = co_await std::move(chamada);
  const bool atual = _atual(id, marca, geracao);
  if (!atual) co_return true;
  const bool mostrou = r.ok() && r.valor == motor::Valor(true);
  if (!mostrou) _apagar(id);
  co_return mostrou;
}

base::Tarefa<void> AvisosDesktop::limpar(std::int64_t id) {
  _apagar(id);
  auto limpeza = _limparNoHost({id}, false);
  co_await std::move(limpeza);
}

base::Tarefa<void> AvisosDesktop::limparTudo() {
  ++geracao_;
  std::vector<std::int64_t> ids;
  for (const auto& [id, e] : atuais_) ids.push_back(id);
  atuais_.clear();
  auto limpeza = _limparNoHost(std::move(ids), true);
  co_await std::move(limpeza);
}

base::Tarefa<void> AvisosDesktop::_limparNoHost(std::vector<std::int64_t> ids, bool conta) {
  _instalar();
  base::VezNaFila vez(fila_);
  auto espera = vez.esperar();
  co_await std::move(espera);
  if (!canal_) co_return;
  // The account's clearing goes first: only it takes the notices out of the
  // server's history too, and it can do so only while the host still knows
  // them. Every failure is the host's to keep: nothing of ours is left to undo.
  if (conta) {
    auto chamada = canal_->chamar("limparConta", motor::Valor());
    co_await chamada;
  }
  for (std::int64_t id : ids) {
    auto chamada = canal_->chamar("limpar", motor::Valor(id));
    co_await chamada;
  }
}

} // namespace zerezi
