#include "dazudirs/contas_conectadas.hpp"

#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace {

// Google's published OAuth scope identifiers, compared as exact text.
constexpr const char* kEscoposDoGmail[] = {"https://www.googleapis.com/auth/gmail.modify", "https://mail.google.com/"};
constexpr const char* kEscoposDaAgenda[] = {
    "https://www.googleapis.com/auth/calendar", "https://www.googleapis.com/auth/calendar.events",
    "https://www.googleapis.com/auth/calendar.readonly", "https://www.googleapis.com/auth/calendar.events.readonly"};
constexpr const char* kEscoposDoDrive[] = {"https://www.googleapis.com/auth/drive",
                                           "https://www.googleapis.com/auth/drive.file",
                                           "https://www.googleapis.com/auth/drive.readonly"};

template <std::size_t N> bool algumEscopo(const std::set<std::string>& concedidos, const char* const (&escopos)[N]) {
  for (const char* e : escopos)
    if (concedidos.count(e)) return true;
  return false;
}

std::string contaAtualDasContas(const ContasConectadas::Acesso& a) {
  return a.contaAtual ? a.contaAtual() : std::string();
}

} // namespace

ContasConectadas ContasConectadas::daResposta(const nlohmann::json& resposta) {
  if (!resposta.is_object()) return {};
  const auto conectado = resposta.find("conectado");
  if (conectado == resposta.end() || !conectado->is_boolean() || !conectado->get<bool>()) return {};
  std::string texto;
  if (const auto e = resposta.find("escopos"); e != resposta.end() && !e->is_null())
    texto = e->is_string() ? e->get<std::string>() : e->dump();
  std::set<std::string> concedidos;
  std::istringstream partes(texto);
  for (std::string escopo; partes >> escopo;) concedidos.insert(escopo);
  return {.gmail = algumEscopo(concedidos, kEscoposDoGmail),
          .agenda = algumEscopo(concedidos, kEscoposDaAgenda),
          .drive = algumEscopo(concedidos, kEscoposDoDrive)};
}

base::Tarefa<ContasConectadas> ContasConectadas::carregar(Acesso acesso) {
  try {
    const std::string conta = contaAtualDasContas(acesso);
    if (conta.empty()) co_return ContasConectadas{};
    const auto endereco = acesso.enderecoDoServico ? acesso.enderecoDoServico() : std::nullopt;
    if (!endereco || !acesso.chaveDoServico) co_return ContasConectadas{};
    auto leitura = acesso.chaveDoServico();
    const std::string chave = co_await std::move(leitura);
    if (chave.empty() || contaAtualDasContas(acesso) != conta) co_return ContasConectadas{};
    ZiVidu cliente(*endereco, chave, ZiVidu::limitePadrao, acesso.cliente);
    auto pedido = cliente.googleEstado();
    const nlohmann::json resposta = co_await std::move(pedido);
    if (contaAtualDasContas(acesso) != conta) co_return ContasConectadas{};
    co_return daResposta(resposta);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    // Unknown counts as not connected; the card offers to connect.
  }
  co_return ContasConectadas{};
}

} // namespace zerezi
