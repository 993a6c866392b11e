#include "core/governanca/equipes/coordenador_equipes.hpp"

#include <glib.h>

#include <chrono>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/arquivo_atomico.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace zerezi {
namespace {

using nlohmann::ordered_json;

bool g_coordGravando = false;

// Lets the next write in once this one is over, also when it failed.
struct CoordVezDeGravar {
  CoordVezDeGravar() { g_coordGravando = true; }
  ~CoordVezDeGravar() { g_coordGravando = false; }
};

std::string coordJuntar(const std::vector<std::string>& itens) {
  std::string r;
  for (const auto& i : itens) r += (r.empty() ? "" : ", ") + i;
  return r;
}

} // namespace

CoordenadorEquipes& CoordenadorEquipes::instance() {
  static CoordenadorEquipes c;
  return c;
}

std::string CoordenadorEquipes::arquivoDoCatalogo() {
  const std::string suporte = plataforma::pastaDeSuporteDoAplicativo();
  return suporte.empty() ? std::string() : suporte + "/equipes/equipes.json";
}

PlanoEquipeAgentes* CoordenadorEquipes::achar(const std::string& id) {
  for (auto& p : planos)
    if (p.id == id) return &p;
  return nullptr;
}

const PlanoEquipeAgentes* CoordenadorEquipes::porConversa(const std::string& conversaId) const {
  for (auto it = planos.rbegin(); it != planos.rend(); ++it)
    if (it->conversaId == conversaId) return &*it;
  return nullptr;
}

base::Tarefa<void> CoordenadorEquipes::carregar() {
  planos.clear();
  const std::string arquivo = arquivoDoCatalogo();
  if (arquivo.empty() || !g_file_test(arquivo.c_str(), G_FILE_TEST_EXISTS)) {
    notifyListeners();
    co_return;
  }
  bool falhou = false;
  try {
    gchar* conteudo = nullptr;
    gsize tamanho = 0;
    GError* erro = nullptr;
    if (!g_file_get_contents(arquivo.c_str(), &conteudo, &tamanho, &erro)) {
      const std::string motivo = erro ? erro->message : "leitura";
      g_clear_error(&erro);
      throw std::runtime_error(motivo);
    }
    const std::string texto(conteudo, tamanho);
    g_free(conteudo);
    const ordered_json j = ordered_json::parse(texto);
    const auto schema = j.is_object() ? j.find("schema") : j.end();
    if (!j.is_object() || schema == j.end() || !schema->is_string() || schema->get<std::string>() != kSchemaCatalogo)
      throw std::invalid_argument("Catálogo de equipes incompatível.");
    std::vector<PlanoEquipeAgentes> lidos;
    if (auto it = j.find("teams"); it != j.end() && !it->is_null()) {
      if (!it->is_array()) throw std::invalid_argument("Catálogo de equipes incompatível.");
      for (const auto& e : *it) {
        if (!e.is_object()) continue;
        PlanoEquipeAgentes p = PlanoEquipeAgentes::fromJson(e);
        if (!p.validar().valido()) continue;
        // Their workers did not survive the restart; their task's end still
        // concludes them.
        for (auto& f : p.frentes)
          if (f.estado == EstadoFrenteAgente::rodando) f.estado = EstadoFrenteAgente::pausada;
        bool trocou = false;
        for (auto& l : lidos) {
          if (l.id != p.id) continue;
          l = p;
          trocou = true;
        }
        if (!trocou) lidos.push_back(std::move(p));
      }
    }
    planos = std::move(lidos);
  } catch (const std::exception& e) {
    g_warning("[equipes] catálogo ilegível: %s", e.what());
    falhou = true;
  }
  if (falhou) {
    planos.clear();
    try {
      co_await ArquivoAtomico::preservarInvalido(arquivo);
    } catch (const std::exception& e) {
      g_warning("[equipes] não guardou a cópia do catálogo: %s", e.what());
    }
  }
  notifyListeners();
}

base::Tarefa<void> CoordenadorEquipes::persistir() {
  const std::string arquivo = arquivoDoCatalogo();
  if (arquivo.empty()) co_return;
  // One write at a time, each serialised when its turn comes, so that a
  // slower older write never lands over a newer one.
  while (g_coordGravando) co_await base::esperar(std::chrono::milliseconds(2));
  CoordVezDeGravar vez;
  gchar* pasta = g_path_get_dirname(arquivo.c_str());
  g_mkdir_with_parents(pasta, 0700);
  g_free(pasta);
  ordered_json teams = ordered_json::array();
  for (const auto& p : planos) teams.push_back(p.toJson());
  const ordered_json catalogo = {{"schema", kSchemaCatalogo}, {"teams", std::move(teams)}};
  co_await ArquivoAtomico::gravarTexto(arquivo, catalogo.dump(2));
}

base::Tarefa<void> CoordenadorEquipes::adicionar(PlanoEquipeAgentes plano) {
  if (const auto v = plano.validar(); !v.valido()) throw std::runtime_error(v.texto());
  if (achar(plano.id)) throw std::runtime_error("Equipe já existe: " + plano.id + ".");
  if (const PlanoEquipeAgentes* atual = porConversa(plano.conversaId); atual && atual->ativo())
    throw std::runtime_error("Esta conversa já possui uma equipe ativa.");
  planos.push_back(std::move(plano));
  co_await persistir();
  notifyListeners();
}

std::string CoordenadorEquipes::instrucao(const PlanoEquipeAgentes& plano, const FrenteAgente& frente) {
  std::string r = "Você é a frente \"" + frente.titulo + "\" de uma equipe Zerezi.\n";
  r += "Trabalhe somente no ownership reservado: " + coordJuntar(frente.ownership) + ".\n";
  r += "Não altere escopo de outra frente. Faça checkpoint, teste e relate um resumo\n"
       "curto para o coordenador.\n"
       "Use ver_equipe_de_agentes para consultar handoffs já registrados e\n"
       "enviar_mensagem_equipe quando outra frente ou o coordenador precisar receber\n"
       "progresso, decisão ou localização de artefato.\n";
  std::string linhas;
  for (const auto& d : frente.dependencias) {
    const FrenteAgente* dep = plano.porId(d);
    if (!dep) continue;
    linhas += (linhas.empty() ? "" : "\n") + ("- " + dep->titulo + ": " + dep->resumo);
  }
  if (!linhas.empty()) r += "Dependências concluídas:\n" + linhas;
  r += "\n";
  return base::aparar(r);
}

base::Tarefa<std::vector<Tarefa>> CoordenadorEquipes::iniciarProntas(std::string id) {
  std::vector<Tarefa> iniciadas;
  PlanoEquipeAgentes* plano = achar(id);
  if (!plano) throw std::runtime_error("Equipe não encontrada.");
  if (!iniciarTrabalhador) throw std::runtime_error("Executor de equipe indisponível.");
  std::vector<std::string> prontas;
  for (const FrenteAgente* f : plano->prontas())
    if (!iniciando_.count({id, f->id})) prontas.push_back(f->id);
  for (const auto& frenteId : prontas) {
    // The list may have moved during the last wait.
    plano = achar(id);
    if (!plano) break;
    const FrenteAgente* frente = plano->porId(frenteId);
    if (!frente || iniciando_.count({id, frenteId})) continue;
    const PlanoEquipeAgentes copia = *plano;
    const FrenteAgente f = *frente;
    iniciando_.insert({id, frenteId});
    Tarefa t;
    try {
      auto iniciar = iniciarTrabalhador(copia, f, instrucao(copia, f));
      t = co_await std::move(iniciar);
    } catch (...) {
      iniciando_.erase({id, frenteId});
      throw;
    }
    iniciando_.erase({id, frenteId});
    plano = achar(id);
    if (!plano) throw std::runtime_error("Equipe não encontrada.");
    plano->iniciar(frenteId, t.id);
    iniciadas.push_back(std::move(t));
    co_await persistir();
    notifyListeners();
  }
  co_return iniciadas;
}

base::Tarefa<void> CoordenadorEquipes::registrarMensagem(std::string id, MensagemEquipeAgentes mensagem) {
  PlanoEquipeAgentes* plano = achar(id);
  if (!plano) throw std::runtime_error("Equipe não encontrada.");
  plano->registrarMensagem(std::move(mensagem));
  co_await persistir();
  notifyListeners();
}

void CoordenadorEquipes::sincronizarTarefa(const Tarefa& tarefa) {
  if (tarefa.id.empty()) return;
  PlanoEquipeAgentes* plano = nullptr;
  FrenteAgente* frente = nullptr;
  for (auto& p : planos) {
    for (auto& f : p.frentes)
      if (f.tarefaId == tarefa.id) frente = &f;
    if (frente) {
      plano = &p;
      break;
    }
  }
  if (!plano) return;
  if (tarefa.estado == EstadoTarefa::terminou) {
    try {
      plano->concluir(frente->id, tarefa.saida.empty() ? std::string("Frente concluída.") : tarefa.saida);
    } catch (const std::exception&) {
      return;
    }
  } else {
    // An ended front stays as it ended: a late report does not reopen it.
    if (frente->estado != EstadoFrenteAgente::rodando && frente->estado != EstadoFrenteAgente::pausada) return;
    if (tarefa.estado == EstadoTarefa::pausada) {
      frente->estado = EstadoFrenteAgente::pausada;
    } else if (tarefa.estado == EstadoTarefa::parada) {
      frente->estado = EstadoFrenteAgente::cancelada;
    } else {
      frente->estado = EstadoFrenteAgente::falhou;
      frente->resumo = tarefa.saida;
    }
  }
  plano->tocar();
  const bool liberou = frente->estado == EstadoFrenteAgente::concluida && !plano->prontas().empty();
  const std::string id = plano->id;
  escopo_.disparar(
      [](CoordenadorEquipes* self) -> base::Tarefa<void> {
        co_await self->persistir();
        self->notifyListeners();
      }(this),
      "guardar a equipe " + id);
  if (liberou) dispararInicioPendente(id);
}

void CoordenadorEquipes::dispararInicioPendente(const std::string& id) {
  escopo_.disparar(iniciarProntasSemPerderFalha(id), "frentes prontas da equipe " + id);
}

base::Tarefa<void> CoordenadorEquipes::iniciarProntasSemPerderFalha(std::string id) {
  std::string falha;
  try {
    auto iniciar = iniciarProntas(id);
    co_await std::move(iniciar);
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (falha.empty()) co_return;
  PlanoEquipeAgentes* plano = achar(id);
  if (!plano) co_return;
  const auto prontas = plano->prontas();
  if (prontas.empty()) co_return;
  auto* f = const_cast<FrenteAgente*>(prontas.front());
  f->estado = EstadoFrenteAgente::falhou;
  f->resumo = "Não foi possível iniciar esta frente: " + falha;
  plano->tocar();
  co_await persistir();
  notifyListeners();
}

base::Tarefa<void> CoordenadorEquipes::aguardarPendencias() {
  while (escopo_.emAndamento() || g_coordGravando) co_await base::esperar(std::chrono::milliseconds(5));
}

} // namespace zerezi
