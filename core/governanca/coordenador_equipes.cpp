#include "core/governanca/coordenador_equipes.hpp"

#include <cctype>
#include <chrono>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"

namespace zerezi {
namespace {

bool equipeIdSimples(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  for (unsigned char c : id)
    if (!(std::isalnum(c) || c == '-' || c == '_' || c == '.')) return false;
  return true;
}

// Paths compared as written, without "./" and trailing slashes; one owning a
// folder owns everything under it.
std::string equipeCaminho(std::string c) {
  c = base::aparar(c);
  while (c.starts_with("./")) c.erase(0, 2);
  while (c.size() > 1 && c.back() == '/') c.pop_back();
  return c;
}

bool equipeSobrepoe(const std::string& a, const std::string& b) {
  if (a == b || a == "." || b == "." || a.empty() || b.empty()) return true;
  return b.starts_with(a + "/") || a.starts_with(b + "/");
}

std::string equipeInstrucao(const PlanoDeEquipe& plano, const FrenteDaEquipe& f) {
  std::string dono;
  for (const auto& c : f.escopo) dono += (dono.empty() ? "" : ", ") + c;
  std::string r = "Você é a frente \"" + f.id + "\" da equipe " + plano.id + ": " + f.titulo +
                  ".\nAltere somente o que é desta frente: " + dono + ".";
  for (const auto& d : f.dependencias) {
    for (const auto& o : plano.frentes)
      if (o.id == d && !o.resumo.empty()) r += "\nA frente \"" + d + "\" entregou: " + o.resumo;
  }
  r += "\nUse enviar_mensagem_equipe para avisar progresso, perguntas, decisões, artefatos e a entrega às outras "
       "frentes.";
  return r;
}

} // namespace

const char* nomeDe(TipoMensagemEquipe tipo) {
  switch (tipo) {
    case TipoMensagemEquipe::progresso: return "progresso";
    case TipoMensagemEquipe::pergunta: return "pergunta";
    case TipoMensagemEquipe::decisao: return "decisao";
    case TipoMensagemEquipe::artefato: return "artefato";
    case TipoMensagemEquipe::handoff: return "handoff";
  }
  return "progresso";
}

std::optional<TipoMensagemEquipe> tipoMensagemEquipeDeNome(const std::string& nome) {
  for (auto t : kTiposMensagemEquipe)
    if (nome == nomeDe(t)) return t;
  return std::nullopt;
}

nlohmann::ordered_json MensagemDaEquipe::toJson() const {
  return {{"de", de}, {"para", para}, {"tipo", nomeDe(tipo)}, {"resumo", resumo}};
}

nlohmann::ordered_json FrenteDaEquipe::toJson() const {
  return {{"id", id},
          {"titulo", titulo},
          {"perfil_id", perfilId},
          {"dependencias", dependencias},
          {"ownership", escopo},
          {"orcamento_tokens", orcamentoTokens},
          {"estado", estado},
          {"tarefa_id", tarefaId},
          {"resumo", resumo}};
}

bool PlanoDeEquipe::ativo() const {
  for (const auto& f : frentes)
    if (f.estado == "pendente" || f.estado == "rodando") return true;
  return false;
}

nlohmann::ordered_json PlanoDeEquipe::toJson() const {
  nlohmann::ordered_json fs = nlohmann::ordered_json::array();
  for (const auto& f : frentes) fs.push_back(f.toJson());
  nlohmann::ordered_json ms = nlohmann::ordered_json::array();
  for (const auto& m : mensagens) ms.push_back(m.toJson());
  return {{"id", id}, {"conversa_id", conversaId}, {"frentes", std::move(fs)}, {"mensagens", std::move(ms)}};
}

CoordenadorEquipes& CoordenadorEquipes::instance() {
  static CoordenadorEquipes c;
  return c;
}

// No team plans are stored yet: they live as long as the process.
base::Tarefa<void> CoordenadorEquipes::carregar() { co_return; }

base::Tarefa<void> CoordenadorEquipes::aguardarPendencias() {
  while (escopo_.emAndamento()) co_await base::esperar(std::chrono::milliseconds(5));
}

PlanoDeEquipe* CoordenadorEquipes::achar(const std::string& id) {
  for (auto& p : planos)
    if (p.id == id) return &p;
  return nullptr;
}

void CoordenadorEquipes::adicionar(PlanoDeEquipe plano) {
  if (achar(plano.id)) throw std::invalid_argument("Equipe já existe: " + plano.id);
  for (const auto& p : planos)
    if (p.conversaId == plano.conversaId && p.ativo())
      throw std::invalid_argument("Esta conversa já possui uma equipe ativa.");
  std::map<std::string, const FrenteDaEquipe*> porId;
  for (const auto& f : plano.frentes) {
    if (!equipeIdSimples(f.id))
      throw std::invalid_argument("Id de frente inválido: \"" + f.id + "\". Use letras, números, - ou _.");
    if (!porId.emplace(f.id, &f).second) throw std::invalid_argument("Frente repetida: " + f.id);
  }
  for (const auto& f : plano.frentes) {
    if (f.escopo.empty()) throw std::invalid_argument("A frente " + f.id + " precisa de ownership.");
    for (const auto& d : f.dependencias) {
      if (!porId.count(d)) throw std::invalid_argument("A frente " + f.id + " depende de uma frente que não existe: " + d);
      if (d == f.id) throw std::invalid_argument("A frente " + f.id + " não pode depender dela mesma.");
    }
  }
  // A cycle would leave its fronts waiting for ever.
  std::map<std::string, int> marca; // 1 visiting, 2 done
  std::function<void(const std::string&)> visitar = [&](const std::string& id) {
    if (marca[id] == 2) return;
    if (marca[id] == 1) throw std::invalid_argument("As dependências das frentes formam um ciclo em " + id + ".");
    marca[id] = 1;
    for (const auto& d : porId[id]->dependencias) visitar(d);
    marca[id] = 2;
  };
  for (const auto& f : plano.frentes) visitar(f.id);
  for (std::size_t i = 0; i < plano.frentes.size(); ++i) {
    for (std::size_t j = i + 1; j < plano.frentes.size(); ++j) {
      for (const auto& a : plano.frentes[i].escopo) {
        for (const auto& b : plano.frentes[j].escopo) {
          if (equipeSobrepoe(equipeCaminho(a), equipeCaminho(b)))
            throw std::invalid_argument("As frentes " + plano.frentes[i].id + " e " + plano.frentes[j].id +
                                        " disputam " + a + " e " + b + ": o ownership precisa ser exclusivo.");
        }
      }
    }
  }
  for (auto& f : plano.frentes) {
    f.estado = "pendente";
    f.tarefaId.clear();
  }
  planos.push_back(std::move(plano));
}

base::Tarefa<std::vector<Tarefa>> CoordenadorEquipes::iniciarProntas(std::string id) {
  std::vector<Tarefa> iniciadas;
  if (!achar(id)) throw std::runtime_error("Equipe não encontrada.");
  if (!iniciarTrabalhador) co_return iniciadas;
  for (;;) {
    // The plan is looked up again after every wait: the list may have moved.
    PlanoDeEquipe* plano = achar(id);
    if (!plano) co_return iniciadas;
    std::set<std::string> feitas;
    for (const auto& f : plano->frentes)
      if (f.estado == "concluida") feitas.insert(f.id);
    const FrenteDaEquipe* pronta = nullptr;
    for (const auto& f : plano->frentes) {
      if (f.estado != "pendente") continue;
      bool ok = true;
      for (const auto& d : f.dependencias) ok = ok && feitas.count(d);
      if (ok) {
        pronta = &f;
        break;
      }
    }
    if (!pronta) co_return iniciadas;
    const std::string frenteId = pronta->id;
    const PlanoDeEquipe copia = *plano;
    const FrenteDaEquipe frente = *pronta;
    for (auto& f : plano->frentes)
      if (f.id == frenteId) f.estado = "rodando";
    auto iniciar = iniciarTrabalhador(copia, frente, equipeInstrucao(copia, frente));
    Tarefa t = co_await std::move(iniciar);
    if (PlanoDeEquipe* depois = achar(id)) {
      for (auto& f : depois->frentes)
        if (f.id == frenteId) f.tarefaId = t.id;
    }
    iniciadas.push_back(std::move(t));
  }
}

const PlanoDeEquipe* CoordenadorEquipes::porConversa(const std::string& conversaId) const {
  for (auto it = planos.rbegin(); it != planos.rend(); ++it)
    if (it->conversaId == conversaId) return &*it;
  return nullptr;
}

void CoordenadorEquipes::registrarMensagem(const std::string& id, MensagemDaEquipe mensagem) {
  PlanoDeEquipe* plano = achar(id);
  if (!plano) throw std::runtime_error("Equipe não encontrada.");
  plano->mensagens.push_back(std::move(mensagem));
}

void CoordenadorEquipes::sincronizarTarefa(const Tarefa& tarefa) {
  for (auto& plano : planos) {
    for (auto& f : plano.frentes) {
      if (f.tarefaId != tarefa.id || f.estado != "rodando") continue;
      f.estado = tarefa.estado == EstadoTarefa::terminou ? "concluida"
                 : tarefa.estado == EstadoTarefa::falhou ? "falhou"
                                                         : "cancelada";
      std::size_t corte = std::min<std::size_t>(tarefa.saida.size(), 2000);
      while (corte > 0 && corte < tarefa.saida.size() && (static_cast<unsigned char>(tarefa.saida[corte]) & 0xC0) == 0x80)
        --corte;
      f.resumo = tarefa.saida.substr(0, corte);
      if (f.estado != "concluida") {
        // What waits for a front that will not deliver would wait for ever
        // and keep the team active, so no other team could start.
        const std::string fonte = f.id;
        std::set<std::string> paradas = {fonte};
        for (bool mudou = true; mudou;) {
          mudou = false;
          for (auto& o : plano.frentes) {
            if (o.estado != "pendente") continue;
            for (const auto& d : o.dependencias) {
              if (!paradas.count(d)) continue;
              o.estado = "cancelada";
              o.resumo = "Não começou: a frente " + fonte + " não concluiu.";
              paradas.insert(o.id);
              mudou = true;
              break;
            }
          }
        }
        return;
      }
      escopo_.disparar(
          [](std::string id) -> base::Tarefa<void> {
            auto prontas = CoordenadorEquipes::instance().iniciarProntas(std::move(id));
            co_await std::move(prontas);
          }(plano.id),
          "frentes prontas da equipe " + plano.id);
      return;
    }
  }
}

} // namespace zerezi
