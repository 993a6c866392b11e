// Undoing one hunk of a turn's change: the hunk's old lines go back in place
// of its new ones, the file's new after state is recorded, and the outcome is
// answered as a restore result.
#include <chrono>
#include <stdexcept>

#include "base/texto.hpp"
#include "core/checkpoints/checkpoints_privado.hpp"
#include "core/checkpoints/revisao_do_checkpoint.hpp"
#include "core/checkpoints/revisao_privado.hpp"
#include "core/projetos/projetos.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

using namespace revisao;

std::int64_t agoraMsDoTrecho() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool modosConcordam(const ArquivoDoCheckpoint& a) {
  return !a.modoAntesPosix || !a.modoDepoisPosix || *a.modoAntesPosix == *a.modoDepoisPosix;
}

void marcarEstadoDoTurno(CheckpointDoTurno& turno) {
  bool resta = false;
  for (const auto& a : turno.arquivos) resta = resta || (a.foiAlterado() && !a.restaurado);
  turno.estado = resta ? "ativo" : "restaurado";
  if (resta)
    turno.restauradoEm.reset();
  else
    turno.restauradoEm = agoraMsDoTrecho();
}

std::vector<std::string> semChave(std::vector<std::string> chaves, const std::string& chave) {
  std::erase(chaves, chave);
  return chaves;
}

} // namespace

base::Tarefa<ResultadoDeRestauracao> Checkpoints::restaurarHunk(CheckpointDoTurno& turno, ArquivoDoCheckpoint& arquivo,
                                                                int hunkId, const Projeto* projeto, Validador contexto,
                                                                ClienteSftp* sftp, ClienteDePasta* rede) {
  co_await esperarVez();
  struct Soltar {
    Checkpoints* c;
    ~Soltar() { c->liberarVez(); }
  } soltar{this};
  const AlvosDoCofre alvos{*this, projeto, contexto, sftp, rede};
  alvos.validarContexto();

  // The entry is changed where the turn holds it, so the journal and the
  // turn's state see the same record.
  ArquivoDoCheckpoint* proprio = &arquivo;
  bool noTurno = false;
  for (auto& a : turno.arquivos) noTurno = noTurno || &a == &arquivo;
  if (!noTurno)
    for (auto& a : turno.arquivos)
      if (!noTurno && mesmoCaminho(a.caminho, arquivo.caminho, projeto)) {
        proprio = &a;
        noTurno = true;
      }
  if (!noTurno) throw std::runtime_error("Arquivo fora deste checkpoint.");
  ArquivoDoCheckpoint& a = *proprio;
  struct Espelhar {
    ArquivoDoCheckpoint& de;
    ArquivoDoCheckpoint& para;
    ~Espelhar() {
      if (&de != &para) para = de;
    }
  } espelhar{a, arquivo};

  ResultadoDeRestauracao resultado;
  auto revisao = revisarAqui(a, alvos);
  const ArquivoParaRevisao r = co_await std::move(revisao);
  if (r.conflito) {
    resultado.conflitos.push_back(a.caminho);
    co_return resultado;
  }
  if (r.binario || !r.diff) {
    resultado.falhas.push_back(a.caminho + ": arquivo binário não aceita hunk.");
    co_return resultado;
  }
  const HunkDoDiff* hunk = nullptr;
  for (const auto& h : r.diff->hunks)
    if (!hunk && h.id == hunkId) hunk = &h;
  if (!hunk) {
    resultado.falhas.push_back(a.caminho + ": o trecho já não existe.");
    co_return resultado;
  }
  if (!base::aparar(a.caminhoDestino).empty()) {
    auto isolado = rejeitarHunkIsolado(turno, a, r, *hunk, alvos);
    co_return co_await std::move(isolado);
  }

  std::string falha;
  try {
    std::vector<std::string> aceitos;
    if (a.revisao == "aceita")
      for (const auto& h : r.diff->hunks) aceitos.push_back(chaveDoTrecho(h));
    else
      aceitos = a.trechosAceitos;
    const std::string novoTexto = DiffProfissional::reverter(r.textoAtual, *hunk);
    const Bytes novos(novoTexto.begin(), novoTexto.end());
    auto conferir = alvos.conferirNoLugar(a.caminho, a.hashDepois);
    co_await std::move(conferir);
    if (a.existia || !novoTexto.empty()) {
      auto escrita = alvos.gravarAtual(a.caminho, novos, a.hashDepois, a.modoDepoisPosix, a.modoDepoisPosix);
      co_await std::move(escrita);
      auto reconferir = alvos.conferirNoLugar(a.caminho, hash(novos));
      co_await std::move(reconferir);
      guardarDepois(turno, a.caminho, novos, contexto);
      a.restaurado = a.existia && a.hashDepois == a.hashAntes && modosConcordam(a);
    } else {
      // A file the turn created and this undo leaves empty goes away.
      auto remocao = alvos.removerNoLugar(a.caminho, a.hashDepois, std::nullopt);
      co_await std::move(remocao);
      auto reconferir = alvos.conferirNoLugar(a.caminho, "-");
      co_await std::move(reconferir);
      guardarAusenciaDepois(turno, a.caminho, contexto);
      a.restaurado = true;
    }
    a.revisao = a.restaurado ? "rejeitada" : "parcial";
    a.trechosAceitos = semChave(std::move(aceitos), chaveDoTrecho(*hunk));
    a.erro.clear();
    marcarEstadoDoTurno(turno);
    anotarDiario(turno, contexto);
    resultado.restaurados.push_back(a.caminho);
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (!falha.empty()) {
    alvos.validarContexto();
    a.erro = falha;
    resultado.falhas.push_back(a.caminho + ": " + falha);
  }
  co_return resultado;
}

base::Tarefa<ResultadoDeRestauracao> Checkpoints::rejeitarHunkIsolado(CheckpointDoTurno& turno,
                                                                      ArquivoDoCheckpoint& a,
                                                                      const ArquivoParaRevisao& r,
                                                                      const HunkDoDiff& hunk,
                                                                      const AlvosDoCofre& alvos) {
  ResultadoDeRestauracao resultado;
  std::string falha;
  try {
    auto leitura = antes(a, alvos.contexto);
    const Bytes antesBytes = co_await std::move(leitura);
    conferirAceitosDoDestino(a, antesBytes, *r.diff, alvos);
    const std::string novoTexto = DiffProfissional::reverter(r.textoAtual, hunk);
    const auto textoAntes = textoUtf8(antesBytes);
    if (!textoAntes) throw std::runtime_error(t("O trecho já não existe."));
    const DiffProfissional novoDiff = DiffProfissional::criar(*textoAntes, novoTexto);
    const std::string chave = chaveDoTrecho(hunk);
    const std::vector<std::string> novosAceitos = semChave(a.trechosAceitos, chave);
    EstadoDoArquivo novoDestino{reconstruirAceitos(antesBytes, novoDiff, novosAceitos),
                                destinoDeveExistir(a, novoDiff, novosAceitos)};
    if (!novoDestino.existe) novoDestino.bytes.clear();
    auto lerArea = alvos.lerNoLugar(a.caminho);
    EstadoDoArquivo daArea = co_await std::move(lerArea);
    if (hashEstado(daArea) != a.hashDepois)
      throw std::runtime_error(t("O arquivo mudou depois deste turno. Revise novamente."));
    EstadoDoArquivo novaArea{Bytes(novoTexto.begin(), novoTexto.end()), a.existia || !novoTexto.empty()};
    if (!novaArea.existe) novaArea.bytes.clear();

    const std::string destino = base::aparar(a.caminhoDestino);
    std::vector<TrocaDoCheckpoint> trocas;
    std::map<std::string, int> modosNovos;
    std::map<std::string, int> modosEsperados;
    if (a.modoDepoisPosix) {
      modosNovos[a.caminho] = *a.modoDepoisPosix;
      if (daArea.existe) modosEsperados[a.caminho] = *a.modoDepoisPosix;
    }
    const bool chegouAoDestino =
        std::find(a.trechosAceitos.begin(), a.trechosAceitos.end(), chave) != a.trechosAceitos.end();
    trocas.push_back({a.caminho, std::move(daArea), novaArea});
    if (chegouAoDestino) {
      auto lerDestino = alvos.lerNoLugar(destino);
      EstadoDoArquivo noDestino = co_await std::move(lerDestino);
      if (hashEstado(noDestino) != esperadoDestino(a))
        throw std::runtime_error(t("O destino mudou depois deste turno. Nada foi gravado."));
      if (auto m = modoEsperadoDestino(a)) {
        modosNovos[destino] = *m;
        if (noDestino.existe) modosEsperados[destino] = *m;
      }
      trocas.push_back({destino, std::move(noDestino), novoDestino});
    }
    std::optional<std::map<std::string, int>> novos;
    if (!modosNovos.empty()) novos = modosNovos;
    auto transacao = alvos.aplicarTrocas(std::move(trocas), std::move(modosEsperados), std::move(novos), {});
    co_await std::move(transacao);
    alvos.validarContexto();

    const std::string hashNovo = hashEstado(novaArea);
    a.restaurado = hashNovo == (a.existia ? a.hashAntes : std::string("-")) && modosConcordam(a);
    a.hashDepois = hashNovo;
    if (chegouAoDestino) a.hashDestinoDepois = hashEstado(novoDestino);
    a.trechosAceitos = novosAceitos;
    a.revisao = a.restaurado ? "rejeitada" : "parcial";
    a.erro.clear();
    marcarEstadoDoTurno(turno);
    anotarDiario(turno, alvos.contexto);
    resultado.restaurados.push_back(a.caminho);
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (!falha.empty()) {
    alvos.validarContexto();
    a.erro = falha;
    resultado.falhas.push_back(falha);
  }
  co_return resultado;
}

} // namespace zerezi
