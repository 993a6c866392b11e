#include "app/turnos/promocao_da_area.hpp"

#include <glib.h>

#include <filesystem>
#include <set>

#include "base/texto.hpp"
#include "core/checkpoints/checkpoint_do_turno.hpp"
#include "core/governanca/conclusao/conclusao_deterministica.hpp"
#include "core/inteligencia/inteligencia_projeto.hpp"
#include "core/isolamento_git/checkpoint_area.hpp"
#include "core/isolamento_git/isolamento_git.hpp"
#include "core/permissoes/permissoes.hpp"
#include "textos/idioma.hpp"

namespace zerezi::turnos {

namespace {

namespace fs = std::filesystem;

constexpr const char* kPromocaoConflito = "A promoção segura encontrou um conflito no destino.";
constexpr const char* kPromocaoPendente = "A área isolada foi preservada porque a verificação ainda tem pendências.";
constexpr const char* kPromocaoSemSucesso = "A área isolada foi preservada porque a execução não terminou com sucesso.";

std::string promocaoPontoSeguro(const AreaIsoladaDeTarefa& area) {
  return std::string(t("Área temporária do Zerezi")) + " · " + area.rotulo();
}

// The error as the person may read it: the area's folder by its label.
std::string promocaoErroSeguro(const std::string& erro, const AreaIsoladaDeTarefa& area) {
  if (area.caminho.empty()) return erro;
  const std::string nome = std::string(t("Área temporária do Zerezi")) + " (" + area.rotulo() + ")";
  std::string r;
  std::size_t de = 0;
  for (std::size_t achou; (achou = erro.find(area.caminho, de)) != std::string::npos; de = achou + area.caminho.size())
    r += erro.substr(de, achou - de) + nome;
  return r + erro.substr(de);
}

std::string promocaoTexto(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "erro";
  }
}

// Text parts and tool actions named files in the area; they now name the project's.
void promocaoRebasear(Message& m, const AreaIsoladaDeTarefa& area) {
  for (auto& p : m.parts) {
    if (p.type() != "text" || !p.text() || p.text()->find(area.caminho) == std::string::npos) continue;
    auto campos = p.campos();
    campos.text = area.noProjetoReal(*p.text());
    p = ContentPart(std::move(campos));
  }
  for (auto& a : m.acoes) {
    auto campos = a.campos();
    campos.detalhe = area.noProjetoReal(campos.detalhe);
    campos.saida = area.noProjetoReal(campos.saida);
    campos.diff = area.noProjetoReal(campos.diff);
    if (!(campos == a.campos())) a = AcaoDaIa(std::move(campos));
  }
}

void promocaoNoProjetoReal(CheckpointDoTurno& cp, const AreaIsoladaDeTarefa& area) {
  std::set<std::string> caminhos;
  for (const auto& a : cp.arquivos) caminhos.insert(a.caminho);
  for (auto& a : cp.arquivos) {
    const std::string real = area.noProjetoReal(a.caminho);
    if (real == a.caminho || caminhos.contains(real)) continue;
    a.caminho = real;
    caminhos.insert(real);
  }
}

} // namespace

base::Tarefa<DesfechoDaArea> concluirAreaIsolada(Message& m, PromocaoDaArea p) {
  DesfechoDaArea d;
  d.houveArea = true;
  AreaIsoladaDeTarefa& area = *p.area;
  const bool semPendencias =
      !m.execucao || ConclusaoDeterministica::auditarExecucao(*m.execucao, m.acoes).bloqueios.empty();
  if (m.status != "completed" || !semPendencias) {
    try {
      auto inspecao = area.inspecionarNaVez(false);
      const auto i = co_await std::move(inspecao);
      if (m.execucao) {
        m.execucao->mudancasNaArea.clear();
        for (const auto& x : i.mudancas) m.execucao->mudancasNaArea.push_back(x.serializada());
      }
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      g_debug("[isolamento-git] inspeção da área preservada falhou: %s", e.what());
    }
    if (m.execucao) {
      m.execucao->estadoDaPromocao = "preservada";
      m.execucao->retomadaDisponivel = true;
      m.execucao->pontoSeguro = promocaoPontoSeguro(area);
      m.execucao->atualizadaEm = p.agora();
      auto gravar = p.gravar();
      co_await std::move(gravar);
    }
    d.ok = false;
    d.motivo = m.status == "completed" ? kPromocaoPendente : kPromocaoSemSucesso;
    co_return d;
  }

  std::exception_ptr falha;
  try {
    if (m.execucao) {
      m.execucao->estadoDaPromocao = "conferindo";
      m.execucao->atualizadaEm = p.agora();
      auto gravar = p.gravar();
      co_await std::move(gravar);
    }
    auto inspecao = area.inspecionarNaVez(true);
    const InspecaoDaAreaIsolada i = co_await std::move(inspecao);
    if (m.execucao) {
      m.execucao->mudancasNaArea.clear();
      for (const auto& x : i.mudancas) m.execucao->mudancasNaArea.push_back(x.serializada());
      m.execucao->estadoDaPromocao = i.podeAplicar ? "aplicando" : "conflito";
      m.execucao->atualizadaEm = p.agora();
      auto gravar = p.gravar();
      co_await std::move(gravar);
    }
    if (!i.podeAplicar) throw std::runtime_error(i.motivo.empty() ? kPromocaoConflito : i.motivo);
    if (m.execucao && p.projetoNomeado && !i.mudancas.empty()) {
      std::optional<CheckpointDoTurno> anterior;
      if (m.execucao->checkpoint) anterior = CheckpointDoTurno::fromJson(m.execucao->checkpoint->json());
      auto proteger = protegerPromocaoDaArea(p.area, std::move(anterior), i.mudancas, *p.projetoNomeado, m.id(),
                                             p.validarIdentidade);
      const CheckpointDoTurno protegido = co_await std::move(proteger);
      m.execucao->checkpoint = ValorJson(protegido.toJson());
      auto gravar = p.gravar();
      co_await std::move(gravar);
    }
    // The promotion writes the real project: a write scope of its root, asked
    // for like any task write, and only for the account the turn began with.
    std::vector<std::string> escritos;
    auto corpo = [&]() -> base::Tarefa<void> {
      auto aplicar = area.aplicarNaVez();
      escritos = co_await std::move(aplicar);
    };
    auto comEscrita = Permissoes::instance().rodarComEscritaAutorizada(
        area.raizReal, corpo, p.projetoNomeado ? p.projetoNomeado->identidadeNoCatalogo() : std::string(),
        p.validarIdentidade);
    co_await std::move(comEscrita);
    for (const auto& x : i.mudancas) d.promovidos.push_back(x.caminho);
    promocaoRebasear(m, area);
    // The area is gone: undo must find the promoted files where they now are.
    if (m.execucao && m.execucao->checkpoint) {
      if (auto cp = CheckpointDoTurno::fromJson(m.execucao->checkpoint->json())) {
        promocaoNoProjetoReal(*cp, area);
        m.execucao->checkpoint = ValorJson(cp->toJson());
      }
    }
    if (m.execucao) {
      m.execucao->estadoDaPromocao = "aplicada";
      m.execucao->atualizadaEm = p.agora();
    }
    for (const auto& c : escritos) InteligenciaProjeto::instance().invalidar(p.projetoNomeado, c);
    d.ok = true;
    d.motivo.clear();
    co_return d;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falha = std::current_exception();
  }
  const std::string seguro = promocaoErroSeguro(promocaoTexto(falha), area);
  d.ok = false;
  d.promovidos.clear();
  d.motivo = "isolamento_git: " + seguro;
  if (m.execucao && m.execucao->checkpoint) {
    if (auto cp = CheckpointDoTurno::fromJson(m.execucao->checkpoint->json())) {
      for (auto& a : cp->arquivos) {
        const std::string real = area.noProjetoReal(a.caminho);
        if (real != a.caminho) a.caminhoDestino = real;
      }
      m.execucao->checkpoint = ValorJson(cp->toJson());
    }
  }
  m.status = "blocked";
  m.error = d.motivo;
  d.pendenciaDaPromocao = seguro;
  d.pontoSeguroDaPromocao = promocaoPontoSeguro(area);
  if (m.execucao) {
    m.execucao->etapa = "bloqueada";
    m.execucao->estadoDaPromocao = "conflito";
    m.execucao->pendencias = {seguro};
    m.execucao->retomadaDisponivel = true;
    m.execucao->pontoSeguro = promocaoPontoSeguro(area);
    m.execucao->atualizadaEm = p.agora();
  }
  co_return d;
}

} // namespace zerezi::turnos
