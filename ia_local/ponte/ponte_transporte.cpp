#include "ia_local/ponte/ponte_transporte.hpp"

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace zerezi {

namespace {
FonteDaCredencial& fonte() {
  static FonteDaCredencial f;
  return f;
}
} // namespace

void definirFonteDaCredencial(FonteDaCredencial f) { fonte() = std::move(f); }
base::Tarefa<std::optional<CredencialDaConta>> credencialDaConta() {
  if (!fonte()) co_return std::nullopt;
  co_return co_await fonte()();
}

struct CanalTcp::Interno {};
base::Tarefa<std::shared_ptr<CanalTcp>> CanalTcp::conectar(std::string, int) {
  throw std::runtime_error("sem rede");
}
CanalTcp::CanalTcp(GSocketConnection*) : d_(std::make_shared<Interno>()) {}
CanalTcp::~CanalTcp() = default;
base::Tarefa<std::optional<std::string>> CanalTcp::proximaLinha() { co_return std::nullopt; }
void CanalTcp::enviar(std::string) {}
base::Tarefa<void> CanalTcp::fechar() { co_return; }
bool CanalTcp::fechado() const { return true; }
std::string CanalTcp::enderecoRemoto() const { return {}; }

RepasseDaPonte::RepasseDaPonte(std::string baseUrl, std::string chave)
    : baseUrl_(std::move(baseUrl)), chave_(std::move(chave)) {}
RepasseDaPonte::~RepasseDaPonte() = default;
base::Tarefa<JsonDaPonte> RepasseDaPonte::pedir(std::string, std::string, std::optional<JsonDaPonte>,
                                                std::chrono::milliseconds) {
  throw RepasseErro(503, "", "");
}

struct EscutaDoPc::Interno {};
EscutaDoPc::EscutaDoPc(NovoCanal aoNovoCanal, std::vector<std::string> equipes, std::string nome, std::string pc,
                       std::unique_ptr<RepasseDaPonte> repasse)
    : aoNovoCanal_(std::move(aoNovoCanal)), equipes_(std::move(equipes)), nome_(std::move(nome)), pc_(std::move(pc)),
      repasse_(std::move(repasse)) {}
EscutaDoPc::~EscutaDoPc() = default;
base::Tarefa<void> EscutaDoPc::iniciar() { co_return; }
base::Tarefa<void> EscutaDoPc::parar() { co_return; }
void EscutaDoPc::_enfileirar(std::string, std::string) {}

struct CanalNuvemPc::Interno {};
CanalNuvemPc::CanalNuvemPc(EscutaDoPc& escuta, std::string c) : escuta_(&escuta), c_(std::move(c)) {}
CanalNuvemPc::~CanalNuvemPc() = default;
base::Tarefa<std::optional<std::string>> CanalNuvemPc::proximaLinha() { co_return std::nullopt; }
void CanalNuvemPc::enviar(std::string linha) { escuta_->_enfileirar(c_, std::move(linha)); }
base::Tarefa<void> CanalNuvemPc::fechar() { co_return; }
bool CanalNuvemPc::fechado() const { return true; }
void CanalNuvemPc::_receber(std::string) {}
void CanalNuvemPc::_terminar() {}

struct CanalNuvemCelular::Interno {
  std::string c;
};
CanalNuvemCelular::CanalNuvemCelular(std::shared_ptr<RepasseDaPonte>, std::string, std::string c)
    : d_(std::make_shared<Interno>()) {
  d_->c = std::move(c);
}
CanalNuvemCelular::~CanalNuvemCelular() = default;
base::Tarefa<std::optional<std::string>> CanalNuvemCelular::proximaLinha() { co_return std::nullopt; }
void CanalNuvemCelular::enviar(std::string) {}
base::Tarefa<void> CanalNuvemCelular::fechar() { co_return; }
std::string CanalNuvemCelular::nome() const { return d_->c; }
bool CanalNuvemCelular::fechado() const { return true; }
base::Tarefa<void> CanalNuvemCelular::primeiraEntrega() { co_return; }
std::optional<RepasseErro> CanalNuvemCelular::primeiroErro() const { return std::nullopt; }

} // namespace zerezi
