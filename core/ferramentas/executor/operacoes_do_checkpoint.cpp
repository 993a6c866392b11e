// The person's review of a turn's checkpoint through the executor: the files
// door and the allowed folders are checked for every file involved before
// the vault reads or writes anything, and what the person did is written
// into the permission history afterwards.
#include "core/ferramentas/executor/operacoes_do_checkpoint.hpp"

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "core/ferramentas/executor/acesso_remoto.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/projetos/projetos.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

Checkpoints& cofreDe(const OpcoesDoCheckpoint& o) { return o.cofre ? *o.cofre : Checkpoints::instance(); }

void exigirArquivosLiberados() {
  if (Permissoes::instance().de(Capacidade::arquivos) == Permissao::negar)
    throw std::runtime_error(t("Arquivos estão bloqueados. Libere a porta em Ajustes → Permissões."));
}

// Strictly under the project's root once "." and ".." are gone; the vault
// refuses any link on the way, so this is where the file really is.
bool sobARaiz(const std::string& caminho, const Projeto& projeto) {
  namespace fs = std::filesystem;
  const fs::path c = fs::path(caminho).lexically_normal();
  const fs::path raiz = fs::absolute(projeto.caminho).lexically_normal();
  if (!c.is_absolute()) return false;
  auto i = c.begin();
  for (auto r = raiz.begin(); r != raiz.end(); ++r, ++i) {
    if (r->empty() && std::next(r) == raiz.end()) break; // a trailing separator
    if (i == c.end() || *i != *r) return false;
  }
  return i != c.end() && !i->empty();
}

base::Tarefa<void> anotarNoHistorico(std::vector<std::string> caminhos, std::string resultado) {
  for (auto& c : caminhos) {
    auto nota = Permissoes::instance().anotar(Capacidade::arquivos, std::move(c), resultado);
    co_await std::move(nota);
  }
}

// An SSH project's files are reached over the channel its file tools use,
// held here for the whole operation so a disconnect meanwhile leaves the
// vault a closed channel that refuses, never a freed one; a LAN folder's
// through the client its file tools use, held the same way.
struct LigacoesDoCheckpoint {
  std::shared_ptr<ClienteSftp> sftp;
  std::shared_ptr<ClienteDePasta> rede;
};

base::Tarefa<LigacoesDoCheckpoint> ligacoesDoCheckpoint(std::optional<Projeto> projeto, std::string conversaId) {
  LigacoesDoCheckpoint r;
  if (projeto && projeto->onde == OndeMora::ssh) {
    auto canal = ferramentas::_sftpPartilhadoDaConversa(std::move(conversaId));
    r.sftp = co_await std::move(canal);
  } else if (projeto && projeto->naRede()) {
    r.rede = ferramentas::_redeDoProjeto(projeto);
  }
  co_return r;
}

OpcoesDeRestauracao restauracaoDe(const OpcoesDoCheckpoint& o) {
  OpcoesDeRestauracao r;
  r.contexto = o.contexto;
  r.somente = o.somente;
  r.escolhas = o.escolhas;
  return r;
}

} // namespace

void Ferramentas::_conferirPastasDoCheckpoint(const ArquivoDoCheckpoint& arquivo,
                                              const std::optional<Projeto>& projeto) const {
  exigirArquivosLiberados();
  if (projeto && projeto->naRede()) return;
  auto& permissoes = Permissoes::instance();
  const bool local = projeto && !projeto->remoto();
  for (const auto* c : {&arquivo.caminho, &arquivo.caminhoDestino}) {
    if (c->empty()) continue;
    // The file the project receives must lie in the project's folder; an
    // isolated area's own copy lives outside it, under the allowed folders.
    const bool chegaAoProjeto = c == &arquivo.caminhoDestino || arquivo.caminhoDestino.empty();
    if (!permissoes.dentroDaCerca(*c) || (local && chegaAoProjeto && !sobARaiz(*c, *projeto)))
      throw std::runtime_error("Fora das pastas permitidas: " + *c);
  }
}

base::Tarefa<ResultadoDeRestauracao> Ferramentas::desfazerCheckpoint(CheckpointDoTurno& turno, std::string conversaId,
                                                                     std::optional<Projeto> projeto,
                                                                     OpcoesDoCheckpoint opcoes) {
  exigirArquivosLiberados();
  const Projeto* p = projeto ? &*projeto : nullptr;
  for (const auto& a : turno.arquivos)
    if (Checkpoints::contemCaminho(opcoes.somente, a.caminho, p)) _conferirPastasDoCheckpoint(a, projeto);
  OpcoesDeRestauracao restauracao = restauracaoDe(opcoes);
  auto obter = ligacoesDoCheckpoint(projeto, std::move(conversaId));
  const LigacoesDoCheckpoint canal = co_await std::move(obter);
  restauracao.sftp = canal.sftp.get();
  restauracao.rede = canal.rede.get();
  auto restaurar = cofreDe(opcoes).restaurar(turno, p, std::move(restauracao));
  ResultadoDeRestauracao r = co_await std::move(restaurar);
  auto nota = anotarNoHistorico(r.restaurados, "restaurado pela pessoa");
  co_await std::move(nota);
  co_return r;
}

base::Tarefa<ArquivoParaRevisao> Ferramentas::revisarArquivoDoCheckpoint(const ArquivoDoCheckpoint& arquivo,
                                                                         std::string conversaId,
                                                                         std::optional<Projeto> projeto,
                                                                         OpcoesDoCheckpoint opcoes) {
  _conferirPastasDoCheckpoint(arquivo, projeto);
  auto obter = ligacoesDoCheckpoint(projeto, std::move(conversaId));
  const LigacoesDoCheckpoint canal = co_await std::move(obter);
  auto revisar = cofreDe(opcoes).revisar(arquivo, projeto ? &*projeto : nullptr, opcoes.contexto, canal.sftp.get(),
                                         canal.rede.get());
  co_return co_await std::move(revisar);
}

base::Tarefa<std::string> Ferramentas::aceitarArquivoDoCheckpoint(ArquivoDoCheckpoint& arquivo, std::string conversaId,
                                                                  std::optional<Projeto> projeto,
                                                                  OpcoesDoCheckpoint opcoes) {
  _conferirPastasDoCheckpoint(arquivo, projeto);
  auto obter = ligacoesDoCheckpoint(projeto, std::move(conversaId));
  const LigacoesDoCheckpoint canal = co_await std::move(obter);
  auto aceitar = cofreDe(opcoes).aceitar(arquivo, projeto ? &*projeto : nullptr, opcoes.contexto, canal.sftp.get(),
                                         canal.rede.get());
  std::string final = co_await std::move(aceitar);
  auto nota = anotarNoHistorico({final}, "alteração aceita pela pessoa");
  co_await std::move(nota);
  co_return final;
}

base::Tarefa<void> Ferramentas::aceitarTodosDoCheckpoint(CheckpointDoTurno& turno, std::string conversaId,
                                                         std::optional<Projeto> projeto, OpcoesDoCheckpoint opcoes) {
  for (const auto& a : turno.arquivos) {
    if (!a.foiAlterado() || a.restaurado) continue;
    auto revisar = revisarArquivoDoCheckpoint(a, conversaId, projeto, opcoes);
    (void)co_await std::move(revisar);
  }
  auto obter = ligacoesDoCheckpoint(projeto, std::move(conversaId));
  const LigacoesDoCheckpoint canal = co_await std::move(obter);
  auto aceitar = cofreDe(opcoes).aceitarTodos(turno, projeto ? &*projeto : nullptr, opcoes.contexto,
                                              canal.sftp.get(), canal.rede.get());
  co_await std::move(aceitar);
}

base::Tarefa<void> Ferramentas::aceitarTrechoDoCheckpoint(ArquivoDoCheckpoint& arquivo, int trecho,
                                                          std::string conversaId, std::optional<Projeto> projeto,
                                                          OpcoesDoCheckpoint opcoes) {
  auto revisar = revisarArquivoDoCheckpoint(arquivo, conversaId, projeto, opcoes);
  (void)co_await std::move(revisar);
  auto obter = ligacoesDoCheckpoint(projeto, std::move(conversaId));
  const LigacoesDoCheckpoint canal = co_await std::move(obter);
  auto aceitar =
      cofreDe(opcoes).aceitarHunk(arquivo, trecho, projeto ? &*projeto : nullptr, opcoes.contexto, canal.sftp.get(),
                                  canal.rede.get());
  co_await std::move(aceitar);
}

base::Tarefa<ResultadoDeRestauracao> Ferramentas::desfazerHunkDoCheckpoint(CheckpointDoTurno& turno,
                                                                           ArquivoDoCheckpoint& arquivo, int trecho,
                                                                           std::string conversaId,
                                                                           std::optional<Projeto> projeto,
                                                                           OpcoesDoCheckpoint opcoes) {
  _conferirPastasDoCheckpoint(arquivo, projeto);
  auto obter = ligacoesDoCheckpoint(projeto, std::move(conversaId));
  const LigacoesDoCheckpoint canal = co_await std::move(obter);
  auto desfazer = cofreDe(opcoes).restaurarHunk(turno, arquivo, trecho, projeto ? &*projeto : nullptr,
                                                opcoes.contexto, canal.sftp.get(), canal.rede.get());
  ResultadoDeRestauracao r = co_await std::move(desfazer);
  auto nota = anotarNoHistorico(r.restaurados, "trecho restaurado pela pessoa");
  co_await std::move(nota);
  co_return r;
}

} // namespace zerezi
