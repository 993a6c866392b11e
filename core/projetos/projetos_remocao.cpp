// Removing a project file only while it still holds what the caller saw:
// the same door, fence, account and scope checks as a replacement. Locally
// the file is unlinked from its folder held open, so no link swapped in
// meanwhile is followed; over SFTP no level of the path may be a link and
// only a regular file goes; on another device's folder its server decides.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/projetos/acesso_na_raiz.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

struct EstadoRemotoDaRemocao {
  EstadoVisto visto;
  std::optional<int> modo;
};

// A remote file as it is now: a folder reads as absent, a link is refused.
base::Tarefa<EstadoRemotoDaRemocao> remocaoEstadoRemoto(std::string caminho, Projeto projeto, Ligacoes ligacoes) {
  EstadoRemotoDaRemocao r;
  if (projeto.onde == OndeMora::rede) {
    if (!ligacoes.rede) throw std::runtime_error(t("Sem ligação com o outro aparelho."));
    auto ler = ligacoes.rede->lerBytesSeExistir(caminho);
    auto bytes = co_await std::move(ler);
    if (bytes) r.visto = EstadoVisto{std::move(*bytes), true};
    co_return r;
  }
  if (!ligacoes.sftp) throw std::runtime_error(t("Sem conexão com o servidor."));
  auto& sftp = *ligacoes.sftp;
  auto partes = confinamento::componentesSob(caminho, projeto.caminho);
  if (!partes || partes->empty()) throw ErroDeEstadoDoArquivo(na_raiz::textoForaDoProjeto(caminho));
  std::string atual = projeto.caminho;
  for (const auto& parte : *partes) {
    atual += (atual.ends_with('/') ? "" : "/") + parte;
    std::optional<AtributosSftp> a;
    try {
      auto pedir = sftp.atributosSemSeguir(atual);
      a = co_await std::move(pedir);
    } catch (const ErroSftp& e) {
      if (e.status() != ErroSftp::kSemArquivo) throw;
    }
    if (!a) co_return r;
    if (a->link()) throw ErroDeEstadoDoArquivo(std::string(t("Só é seguro remover arquivos, não pastas: ")) + caminho);
    if (atual != caminho) continue;
    if (a->pasta()) co_return r;
    if (a->tipo != AtributosSftp::Tipo::regular)
      throw ErroDeEstadoDoArquivo(std::string(t("Só é seguro remover arquivos, não pastas: ")) + caminho);
    r.modo = a->modo;
    // One byte past the announced size tells a file that grew meanwhile.
    auto ler = sftp.ler(caminho, static_cast<std::size_t>(a->tamanho.value_or(16u << 20)) + 1);
    std::vector<std::uint8_t> bytes = co_await std::move(ler);
    r.visto = EstadoVisto{std::move(bytes), true};
  }
  co_return r;
}

} // namespace

base::Tarefa<void> Projetos::remover(std::string caminho, std::optional<Projeto> projeto, OpcoesDeRemover opcoes) {
  if (opcoes.validar) opcoes.validar();
  auto [resolvido, alvo] = co_await aberturaDeEscrita(caminho, projeto, opcoes.porIA);
  if (!alvo) throw std::runtime_error(t("Abra um projeto primeiro."));
  const auto& ligacoes = opcoes.ligacoes;
  std::optional<std::string> chave;
  if (store().pronto()) chave = store().chaveDoDonoDasTarefas();
  const std::optional<std::string> identidade = alvo->identidadeNoCatalogo();
  auto conferir = [this, chave, identidade, resolvido, validar = opcoes.validar, porIA = opcoes.porIA] {
    portao.conferirEdicao();
    if (validar) validar();
    if (!porIA && !portao.escritaAutorizada(resolvido, identidade)) throw SemPermissao(Capacidade::arquivos, resolvido);
    if (chave && store().chaveDoDonoDasTarefas() != *chave) throw ErroDeFormato("account_changed");
    portao.validarEscopoDeEscrita();
    portao.validarAlvoNoEscopo(resolvido, identidade);
  };
  conferir();
  if (alvo->onde != OndeMora::local) {
    // A remote name is confined before any server hears of it.
    if (!_dentroDoProjeto(resolvido, *alvo) || _mesmoCaminho(resolvido, alvo->caminho, *alvo))
      throw ErroDeEstadoDoArquivo(na_raiz::textoForaDoProjeto(resolvido));
    auto ler = remocaoEstadoRemoto(resolvido, *alvo, ligacoes);
    const auto atual = co_await std::move(ler);
    conferir();
    if (opcoes.estadoEsperado) _conferirMesmoEstado(*opcoes.estadoEsperado, atual.visto);
    if (!atual.visto.existia) throw ErroDeEstadoDoArquivo(std::string(t("Arquivo não encontrado: ")) + resolvido);
    if (opcoes.antesDeRemover) co_await opcoes.antesDeRemover(true, atual.visto.bytes);
    conferir();
    if (opcoes.porIA && store().pronto() && store().aprovarAntesDeGravar()) {
      const std::string antes(atual.visto.bytes.begin(), atual.visto.bytes.end());
      const std::string resumo = std::string(t("Remover arquivo")) + "\n" + portao.resumirDiferenca(antes, "");
      auto aprovar = portao.aprovarEdicao(resolvido, resumo);
      co_await std::move(aprovar);
      conferir();
    }
    // Just before the removal the file must still be what was read and approved.
    auto reler = remocaoEstadoRemoto(resolvido, *alvo, ligacoes);
    const auto agora = co_await std::move(reler);
    conferir();
    if (opcoes.modoPosixEsperado && agora.modo && *agora.modo != *opcoes.modoPosixEsperado)
      throw ErroDeEstadoDoArquivo("checkpoint_mode_changed");
    _conferirMesmoEstado(opcoes.estadoEsperado.value_or(atual.visto), agora.visto);
    if (alvo->onde == OndeMora::rede) {
      auto tirar = ligacoes.rede->remover(resolvido);
      co_await std::move(tirar);
    } else {
      auto tirar = ligacoes.sftp->remover(resolvido);
      co_await std::move(tirar);
    }
    conferir();
    co_await portao.anotar(resolvido, "removido");
    co_return;
  }

  conferirCaminhoSemLinks(resolvido, alvo, ligacoes, conferir);
  EstadoVisto atual = co_await _estadoAtual(resolvido, alvo, ligacoes);
  conferir();
  if (!atual.existia) throw ErroDeEstadoDoArquivo("Arquivo não encontrado: " + resolvido);
  if (opcoes.estadoEsperado) _conferirMesmoEstado(*opcoes.estadoEsperado, atual);
  if (opcoes.antesDeRemover) {
    co_await opcoes.antesDeRemover(true, atual.bytes);
    conferir();
  }
  co_await _aprovarMudanca(resolvido, atual, std::nullopt, opcoes.porIA, alvo, ligacoes);

  auto partes = confinamento::componentesSob(resolvido, alvo->caminho);
  if (!partes || partes->empty()) throw ErroDeEstadoDoArquivo(na_raiz::textoForaDoProjeto(resolvido));
  const std::string nome = partes->back();
  partes->pop_back();
  auto abrir = base::emTrabalhador([raiz = alvo->caminho, pastas = *partes, resolvido] {
    auto d = na_raiz::abrirPasta(raiz, pastas, false, resolvido);
    return d ? std::make_shared<na_raiz::Descritor>(std::move(*d)) : std::shared_ptr<na_raiz::Descritor>();
  });
  std::shared_ptr<na_raiz::Descritor> pasta = co_await std::move(abrir);
  if (!pasta) throw ErroDeEstadoDoArquivo("Arquivo não encontrado: " + resolvido);
  co_await validacaoAntesDaTroca(resolvido, atual, alvo, ligacoes, opcoes.modoPosixEsperado, conferir);
  // No wait between the last check and the unlink.
  if (::unlinkat(pasta->get(), nome.c_str(), 0) != 0) throw std::system_error(errno, std::generic_category(), resolvido);
  conferir();
  co_await portao.anotar(resolvido, "removido");
}

} // namespace zerezi
