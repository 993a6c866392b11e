// The attachments other members sent to a shared room, kept on this computer
// for the room's local conversation: fetched once, with the account key on
// the service's own origin, and stored under a name no sender chooses.
#include "equipe/chat_compartilhado.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "data/arquivo_atomico.hpp"
#include "data/registros/content_part.hpp"
#include "equipe/equipe_api.hpp"
#include "plataforma/pastas_padrao.hpp"
#include "rede/chave_na_origem.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

namespace chat_compartilhado_anexos_detalhe {

using nlohmann::json;
namespace fs = std::filesystem;
namespace campo = base::campo;

constexpr std::chrono::milliseconds kPrazoDoAnexo{30000};
// Anything bigger is no attachment a member sends in a chat.
constexpr std::size_t kTetoDoAnexo = std::size_t{64} << 20;
constexpr std::size_t kBlocoDoAnexo = std::size_t{1} << 20;
constexpr const char* kMotivoDoAnexo = "arquivo de outra pessoa da conversa";

// The extension of a name another person chose, for a file this computer
// keeps: only the last component counts, and only 1 to 8 ASCII letters or
// digits, so no name can reach another folder or pass for a program.
std::string extensaoSegura(std::string nome) {
  std::replace(nome.begin(), nome.end(), '\\', '/');
  const auto barra = nome.rfind('/');
  const std::string ultimo = barra == std::string::npos ? nome : nome.substr(barra + 1);
  const auto ponto = ultimo.rfind('.');
  if (ponto == std::string::npos || ponto == 0) return {};
  const std::string ext = ultimo.substr(ponto + 1);
  if (ext.empty() || ext.size() > 8) return {};
  for (unsigned char c : ext)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return {};
  return "." + ext;
}

bool idDeAnexoValido(const std::string& id) {
  if (id.size() < 16 || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The attachment's bytes with the account key, on the service's own origin
// only (no redirect is followed); none unless the answer is 200 within the
// time and the cap.
base::Tarefa<std::optional<std::vector<std::uint8_t>>> baixarAnexo(std::string endereco, std::string chave) {
  auto cliente = transporte::newClient();
  const base::Cancelamento fim;
  transporte::PedidoHttp pedido("GET", endereco, fim);
  transporte::manterChaveNaOrigem(pedido.msg());
  soup_message_add_flags(pedido.msg(), SOUP_MESSAGE_NO_REDIRECT);
  pedido.cabecalho("Authorization", "Bearer " + chave);
  // The head and the whole body share one limit.
  transporte::Prazo prazo(kPrazoDoAnexo, fim);
  auto envio = transporte::sendOrThrow(*cliente, pedido, kPrazoDoAnexo);
  transporte::RespostaEmFluxo resposta = co_await std::move(envio);
  if (resposta.status() != 200) co_return std::nullopt;
  try {
    const std::string declarado = resposta.cabecalho("Content-Length");
    if (!declarado.empty() && std::stoull(declarado) > kTetoDoAnexo) co_return std::nullopt;
  } catch (const std::logic_error&) {
    // A length that does not read is checked while reading.
  }
  std::vector<std::uint8_t> corpo;
  for (;;) {
    const std::size_t antes = corpo.size();
    corpo.resize(antes + kBlocoDoAnexo);
    auto leitura = resposta.lerEm(reinterpret_cast<char*>(corpo.data() + antes), kBlocoDoAnexo);
    const std::size_t lidos = co_await std::move(leitura);
    corpo.resize(antes + lidos);
    if (corpo.size() > kTetoDoAnexo) co_return std::nullopt;
    if (lidos == 0) break;
  }
  co_return corpo;
}

// One attachment as a part of the local copy; none when it cannot be had.
// `valido` false means the whole work is stale.
struct AnexoLido {
  std::optional<ContentPart> parte;
  bool valido = true;
};

base::Tarefa<AnexoLido> anexoRecebido(EquipeApi::Credencial credencial, std::string sala, json anexo,
                                      std::string pasta, ChatCompartilhado::Teste teste) {
  const std::string id = campo::comoTexto(anexo.value("id", json()));
  if (!idDeAnexoValido(id)) co_return AnexoLido{};
  const std::string nome = campo::texto(anexo, "nome", "arquivo");
  const std::string tipo = campo::texto(anexo, "tipo", "application/octet-stream");
  const std::string caminho = pasta + "/" + id + extensaoSegura(nome);
  std::error_code ec;
  if (!fs::exists(caminho, ec)) {
    auto baixar = baixarAnexo(EquipeApi::enderecoDoAnexo(credencial.baseUrl, sala, id), credencial.chave);
    std::optional<std::vector<std::uint8_t>> bytes = co_await std::move(baixar);
    if (!teste()) co_return AnexoLido{.valido = false};
    if (!bytes) co_return AnexoLido{};
    OpcoesDeGravacao opcoes;
    opcoes.modoPosix = 0600;
    opcoes.validar = [teste] {
      if (!teste()) throw std::runtime_error("anexo_de_outra_conta");
    };
    // Beside the target and renamed at the end: a half download never
    // stands under the name that says it is there.
    auto gravar = ArquivoAtomico::gravarBytes(caminho, std::move(*bytes), std::move(opcoes));
    co_await std::move(gravar);
    if (!teste()) co_return AnexoLido{.valido = false};
  }
  if (tipo.starts_with("image/")) {
    co_return AnexoLido{.parte = ContentPart::image(tipo, caminho, std::nullopt, std::nullopt, nome)};
  }
  ContentPart::Campos c;
  c.type = "doc";
  c.path = caminho;
  c.mime = tipo;
  c.nome = nome;
  c.tamanho = static_cast<std::int64_t>(fs::file_size(caminho));
  c.motivo = kMotivoDoAnexo;
  co_return AnexoLido{.parte = ContentPart(std::move(c))};
}

} // namespace chat_compartilhado_anexos_detalhe

namespace cch = chat_compartilhado_anexos_detalhe;

base::Tarefa<std::vector<ContentPart>> ChatCompartilhado::_anexosRecebidos(std::string sala,
                                                                           nlohmann::json mensagemDaSala,
                                                                           Teste aindaValido) {
  const nlohmann::json* anexos = cch::campo::membro(mensagemDaSala, "anexos");
  if (!aindaValido() || !anexos || !anexos->is_array() || anexos->empty()) co_return std::vector<ContentPart>{};
  auto ler = EquipeApi::credencial();
  const std::optional<EquipeApi::Credencial> credencial = co_await std::move(ler);
  if (!credencial || !aindaValido()) co_return std::vector<ContentPart>{};
  const std::string suporte = plataforma::pastaDeSuporteDoAplicativo();
  if (suporte.empty()) co_return std::vector<ContentPart>{};
  const std::string pasta = suporte + "/equipe-anexos";
  std::vector<ContentPart> partes;
  for (const auto& anexo : *anexos) {
    if (!aindaValido()) co_return std::vector<ContentPart>{};
    if (!anexo.is_object()) continue;
    cch::AnexoLido lido;
    try {
      auto receber = cch::anexoRecebido(*credencial, sala, anexo, pasta, aindaValido);
      lido = co_await std::move(receber);
    } catch (...) {
      // This attachment only; the copy goes without it.
      if (!aindaValido()) co_return std::vector<ContentPart>{};
      continue;
    }
    if (!lido.valido) co_return std::vector<ContentPart>{};
    if (lido.parte) partes.push_back(std::move(*lido.parte));
  }
  co_return partes;
}

} // namespace zerezi
