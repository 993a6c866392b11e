#include "mensagens/controle/controle_conversa_mensagens.hpp"

#include <array>
#include <utility>

#include "mensagens/estado/envio_do_site.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace controle_conversa_detalhe {

template <typename E, std::size_t N>
std::optional<E> deNome(const std::array<std::pair<E, std::string_view>, N>& tabela, std::string_view nome) {
  for (const auto& [valor, n] : tabela)
    if (n == nome) return valor;
  return std::nullopt;
}

template <typename E, std::size_t N>
std::string_view nomeNaTabela(const std::array<std::pair<E, std::string_view>, N>& tabela, E valor) {
  for (const auto& [v, n] : tabela)
    if (v == valor) return n;
  return {};
}

constexpr std::array<std::pair<TipoTransferenciaConversa, std::string_view>, 3> kTipos{{
    {TipoTransferenciaConversa::departamento, "departamento"},
    {TipoTransferenciaConversa::pessoa, "pessoa"},
    {TipoTransferenciaConversa::agente, "agente"},
}};
constexpr std::array<std::pair<ModoIaConversa, std::string_view>, 4> kModos{{
    {ModoIaConversa::padrao, "padrao"},
    {ModoIaConversa::desligado, "desligado"},
    {ModoIaConversa::sugerir, "sugerir"},
    {ModoIaConversa::automatico, "automatico"},
}};
constexpr std::array<std::pair<MotivoConclusaoConversa, std::string_view>, 3> kMotivos{{
    {MotivoConclusaoConversa::resolvida, "resolvida"},
    {MotivoConclusaoConversa::semResposta, "semResposta"},
    {MotivoConclusaoConversa::outro, "outro"},
}};

} // namespace controle_conversa_detalhe

namespace ccd = controle_conversa_detalhe;

std::string_view nomeDe(TipoTransferenciaConversa valor) { return ccd::nomeNaTabela(ccd::kTipos, valor); }
std::string_view nomeDe(ModoIaConversa valor) { return ccd::nomeNaTabela(ccd::kModos, valor); }
std::string_view nomeDe(MotivoConclusaoConversa valor) { return ccd::nomeNaTabela(ccd::kMotivos, valor); }
std::optional<TipoTransferenciaConversa> tipoTransferenciaDeNome(std::string_view nome) {
  return ccd::deNome(ccd::kTipos, nome);
}
std::optional<ModoIaConversa> modoIaDeNome(std::string_view nome) { return ccd::deNome(ccd::kModos, nome); }
std::optional<MotivoConclusaoConversa> motivoConclusaoDeNome(std::string_view nome) {
  return ccd::deNome(ccd::kMotivos, nome);
}

std::string AlvoConversaMensagens::canal() const {
  auto p = caixaId.find(':');
  return p == std::string::npos ? caixaId : caixaId.substr(0, p);
}

IntencaoConversaConsumida::IntencaoConversaConsumida()
    : ErroDeEstadoConversa(t(std::string("O envio foi aceito. Confira o histórico antes de enviar novamente."))) {}

IntencaoConversaIncerta::IntencaoConversaIncerta()
    : ErroDeEstadoConversa(textoEnvioSite("Envio ainda não confirmado. Verifique o estado antes de enviar novamente.")) {}

void recusarConversa() { throw ErroDeEstadoConversa(t(std::string("Não foi possível salvar"))); }

bool enviadoOuIncerto(std::exception_ptr ep) {
  try {
    std::rethrow_exception(ep);
  } catch (const IntencaoConversaConsumida&) {
    return true;
  } catch (const IntencaoConversaIncerta&) {
    return true;
  } catch (...) {
    return false;
  }
}

} // namespace zerezi
