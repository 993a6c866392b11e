#include <chrono>

#include "agentes_encontrados/leitores.hpp"
#include "agentes_encontrados/leitores_privado.hpp"
#include "agentes_encontrados/prazo_da_varredura.hpp"
#include "core/projetos/cliente_sftp.hpp"

namespace zerezi {
namespace {

using namespace leitura_de_agentes;
using namespace std::chrono_literals;

// A step given up after 4 s; the channel stays alive for a step cut off.
template <typename T> base::Tarefa<T> noPrazo(base::Tarefa<T> t, const char* oque, std::shared_ptr<void> guarda) {
  return agentes_encontrados::comPrazo(std::move(t), 4000ms, oque, std::move(guarda));
}

bool semArquivo(const ErroSftp& e) { return e.status() == ErroSftp::kSemArquivo; }

} // namespace

// The target's absolute path, each component checked on the host without
// following links; none once a component is missing.
base::Tarefa<std::optional<std::string>> LeitorSshDeAgentes::alvo(std::string caminho) {
  exigirPermissao();
  if (!raiz_.starts_with("/")) recusar("escopo");
  const auto base = normalizar(raiz_);
  const auto partes = normalizar(texto(base, true) + "/" + caminho);
  if (partes.size() < base.size() || !std::equal(base.begin(), base.end(), partes.begin())) recusar("escopo");
  for (const auto& s : partes)
    if (s == "..") recusar("escopo");
  std::string atual;
  for (const auto& s : partes) {
    atual += "/" + s;
    try {
      auto pedido = noPrazo(sftp_->atributosSemSeguir(atual), "estado", sftp_);
      const auto at = co_await std::move(pedido);
      if (at.link()) recusar("link");
    } catch (const ErroSftp& e) {
      if (!semArquivo(e)) throw;
      co_return std::nullopt;
    }
  }
  co_return atual.empty() ? std::string("/") : atual;
}

base::Tarefa<std::optional<std::string>> LeitorSshDeAgentes::ler(std::string caminho) {
  if (!arquivoDeAgentePermitido(caminho)) recusar("arquivo");
  try {
    auto resolver = alvo(caminho);
    const auto absoluto = co_await std::move(resolver);
    if (!absoluto) co_return std::nullopt;
    auto estado = noPrazo(sftp_->atributosSemSeguir(*absoluto), "estado", sftp_);
    const auto at = co_await std::move(estado);
    if (at.tipo != AtributosSftp::Tipo::regular) co_return std::nullopt;
    if (!at.tamanho || *at.tamanho > kMaxBytes) recusar("limite_arquivo");
    auto leitura = noPrazo(sftp_->lerSeRegular(*absoluto, kMaxBytes + 1, kMaxBytes), "leitura", sftp_);
    const auto lido = co_await std::move(leitura);
    // Checked again on the open handle: something else may stand there now.
    if (lido.atributos.tipo != AtributosSftp::Tipo::regular) co_return std::nullopt;
    if (!lido.atributos.tamanho || *lido.atributos.tamanho > kMaxBytes) recusar("limite_arquivo");
    co_return textoDosBytes(reinterpret_cast<const char*>(lido.bytes.data()), lido.bytes.size());
  } catch (const ErroSftp& e) {
    if (!semArquivo(e)) throw;
  }
  co_return std::nullopt;
}

base::Tarefa<std::vector<EntradaDeAgente>> LeitorSshDeAgentes::listar(std::string caminho) {
  std::vector<EntradaDeAgente> r;
  try {
    auto resolver = alvo(caminho);
    const auto absoluto = co_await std::move(resolver);
    if (!absoluto) co_return r;
    auto pedido = noPrazo(sftp_->listar(*absoluto), "listagem", sftp_);
    const auto nomes = co_await std::move(pedido);
    if (nomes.size() > static_cast<std::size_t>(kMaxEntradas) + 2) recusar("limite_pasta");
    for (const auto& e : nomes) {
      if (e.nome == "." || e.nome == ".." || !e.atributos) continue;
      if (e.atributos->tipo == AtributosSftp::Tipo::regular || e.atributos->tipo == AtributosSftp::Tipo::pasta)
        r.push_back({e.nome, e.atributos->pasta()});
    }
  } catch (const ErroSftp& e) {
    if (!semArquivo(e)) throw;
    r.clear();
  }
  co_return r;
}

} // namespace zerezi
