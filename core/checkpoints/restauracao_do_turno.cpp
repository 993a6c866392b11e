#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "core/checkpoints/checkpoints_privado.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {
namespace {

std::int64_t agoraMsDaRestauracao() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string textoDaFalhaNaRestauracao(const std::exception& e) { return e.what(); }

std::optional<EscolhaNoConflito> escolhaPara(const std::map<std::string, EscolhaNoConflito>& escolhas,
                                             const std::string& caminho, const Projeto* projeto) {
  for (const auto& [c, e] : escolhas)
    if (Checkpoints::mesmoCaminho(c, caminho, projeto)) return e;
  return std::nullopt;
}

// Strictly inside the project's root, both made absolute and normalised.
bool dentroDaRaiz(const std::string& caminho, const Projeto& projeto) {
  const bool windows = cofre::estiloWindows(projeto.caminho, &projeto);
  std::string raiz = projeto.caminho;
  if (!windows && (raiz.empty() || raiz[0] != '/')) raiz = std::filesystem::absolute(raiz).string();
  raiz = cofre::identidade(raiz, &projeto);
  const std::string c = cofre::identidade(caminho, &projeto);
  const std::string prefixo = raiz == "/" ? raiz : raiz + "/";
  return c.size() > prefixo.size() && c.compare(0, prefixo.size(), prefixo) == 0;
}

} // namespace

base::Tarefa<ResultadoDeRestauracao> Checkpoints::restaurar(CheckpointDoTurno& turno, const Projeto* projeto,
                                                            OpcoesDeRestauracao opcoes) {
  Validador externo = opcoes.contexto;
  Validador proprio = opcoes.validar;
  Validador combinado = [externo, proprio] {
    if (externo) externo();
    if (proprio) proprio();
  };
  combinado();
  co_await esperarVez();
  struct Soltar {
    Checkpoints* c;
    ~Soltar() { c->liberarVez(); }
  } soltar{this};
  validarContexto(combinado);
  auto r = restaurarAqui(turno, projeto, std::move(opcoes), combinado);
  ResultadoDeRestauracao resultado = co_await std::move(r);
  combinado();
  co_return resultado;
}

base::Tarefa<ResultadoDeRestauracao> Checkpoints::restaurarAqui(CheckpointDoTurno& turno, const Projeto* projeto,
                                                                OpcoesDeRestauracao opcoes, Validador combinado) {
  const AlvosDoCofre alvos{*this, projeto, combinado, opcoes.sftp, opcoes.rede};
  ResultadoDeRestauracao resultado;

  std::optional<std::map<std::string, int>> modosARestaurar = opcoes.modosPosix;
  if (!modosARestaurar) {
    for (const auto& a : turno.arquivos)
      if (a.modoAntesPosix) {
        if (!modosARestaurar) modosARestaurar.emplace();
        (*modosARestaurar)[a.caminho] = *a.modoAntesPosix;
      }
  }

  std::vector<ArquivoDoCheckpoint*> selecionados;
  for (auto& a : turno.arquivos) {
    if (!a.foiAlterado() || a.restaurado || !contemCaminho(opcoes.somente, a.caminho, projeto)) continue;
    if (escolhaPara(opcoes.escolhas, a.caminho, projeto) == EscolhaNoConflito::manter) {
      resultado.mantidos.push_back(a.caminho);
      continue;
    }
    selecionados.push_back(&a);
  }
  if (selecionados.empty()) co_return resultado;

  if (modosARestaurar) {
    for (const auto& [caminho, modo] : *modosARestaurar) {
      if (projeto && !dentroDaRaiz(caminho, *projeto)) throw std::invalid_argument("invalid_checkpoint_modes");
      bool doTurno = false;
      for (const auto& a : turno.arquivos) doTurno = doTurno || mesmoCaminho(a.caminho, caminho, projeto);
      if (modo < 0 || modo > 511 || !doTurno) throw std::invalid_argument("invalid_checkpoint_modes");
    }
  }

  std::vector<TrocaDoCheckpoint> trocas;
  std::map<std::string, int> modosEsperados;
  std::vector<std::string> conflitos;
  for (auto it = selecionados.rbegin(); it != selecionados.rend(); ++it) {
    ArquivoDoCheckpoint& a = **it;
    const bool sobrescrever = escolhaPara(opcoes.escolhas, a.caminho, projeto) == EscolhaNoConflito::sobrescrever;
    std::vector<std::pair<std::string, std::string>> alvosDaEntrada{{a.caminho, a.hashDepois}};
    if (!a.caminhoDestino.empty() && !a.hashDestinoDepois.empty())
      alvosDaEntrada.emplace_back(a.caminhoDestino, a.hashDestinoDepois);
    for (const auto& alvo : alvosDaEntrada) validarAlvo(cofre::normalizar(alvo.first, projeto), projeto, combinado);
    if (a.modoDepoisPosix && !sobrescrever) {
      auto modo = alvos.conferirModoNoLugar(a.caminho, a.modoDepoisPosix);
      co_await std::move(modo);
    }

    try {
      EstadoDoArquivo novo;
      auto leitura = antes(a, combinado);
      novo.bytes = co_await std::move(leitura);
      novo.existe = a.existia;
      for (const auto& [caminho, esperado] : alvosDaEntrada) {
        auto lerAqui = alvos.lerNoLugar(caminho);
        EstadoDoArquivo atual = co_await std::move(lerAqui);
        const std::string hashAtual = hashEstado(atual);
        if (opcoes.lerAtual) {
          auto outra = opcoes.lerAtual(caminho);
          EstadoDoArquivo visto = co_await std::move(outra);
          validarContexto(combinado);
          if (visto.bytes.size() > kLimiteDoCheckpoint) throw LeituraDoCheckpointExcedida();
          if (hashEstado(visto) != hashAtual) {
            conflitos.push_back(caminho);
            continue;
          }
        }
        bool repetido = false;
        for (const auto& t : trocas) repetido = repetido || mesmoCaminho(t.caminho, caminho, projeto);
        // The person chose to overwrite: whatever is there now is replaced,
        // still verified right before the write.
        if (!repetido && (hashAtual == esperado || sobrescrever)) {
          const bool proprio = caminho == a.caminho;
          std::optional<int> modoAgora = proprio ? a.modoDepoisPosix : a.modoAntesPosix;
          if (modoAgora && !sobrescrever) modosEsperados[caminho] = *modoAgora;
          if (modosARestaurar && a.modoAntesPosix) (*modosARestaurar)[caminho] = *a.modoAntesPosix;
          trocas.push_back({caminho, std::move(atual), novo});
        } else {
          conflitos.push_back(caminho);
        }
      }
    } catch (const LeituraDoCheckpointExcedida&) {
      validarContexto(combinado);
      throw;
    } catch (const std::exception& e) {
      validarContexto(combinado);
      a.erro = textoDaFalhaNaRestauracao(e);
      resultado.falhas.push_back(a.erro);
      co_return resultado;
    }
  }

  if (!conflitos.empty()) {
    turno.estado = "conflito";
    resultado.conflitos = std::move(conflitos);
    co_return resultado;
  }

  turno.estado = "restaurando";
  std::optional<std::map<std::string, int>> modosNovos;
  if (modosARestaurar) {
    modosNovos.emplace();
    for (const auto& t : trocas)
      if (auto m = modosARestaurar->find(t.caminho); m != modosARestaurar->end()) (*modosNovos)[t.caminho] = m->second;
  }
  std::string falha;
  try {
    auto transacao = alvos.aplicarTrocas(std::move(trocas), std::move(modosEsperados), std::move(modosNovos),
                                         opcoes.antesDeRestaurar);
    co_await std::move(transacao);
  } catch (const std::invalid_argument&) {
    throw;
  } catch (const std::exception& e) {
    falha = e.what();
    if (falha.empty()) falha = "restore_failed";
  }
  validarContexto(combinado);
  if (!falha.empty()) {
    turno.estado = "parcial";
    for (auto* a : selecionados) a->erro = falha;
    resultado.falhas.push_back(falha);
    anotarDiario(turno, combinado);
    co_return resultado;
  }

  for (auto* a : selecionados) {
    a->restaurado = true;
    a->revisao = "rejeitada";
    a->trechosAceitos.clear();
    a->erro.clear();
    if (a->caminhoDestino.empty() || a->hashDestinoDepois.empty())
      a->hashDestinoDepois.clear();
    else
      a->hashDestinoDepois = a->existia ? a->hashAntes : std::string("-");
    resultado.restaurados.push_back(a->caminho);
  }
  bool resta = false;
  for (const auto& a : turno.arquivos) resta = resta || (a.foiAlterado() && !a.restaurado);
  turno.estado = resta ? "ativo" : "restaurado";
  if (resta)
    turno.restauradoEm.reset();
  else
    turno.restauradoEm = agoraMsDaRestauracao();
  anotarDiario(turno, combinado);
  co_return resultado;
}

} // namespace zerezi
