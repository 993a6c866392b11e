#include "core/tarefas/tarefas.hpp"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"

#include "core/governanca/equipes/perfis_agente.hpp"
#include "core/tarefas/tarefas_privado.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

Tarefas& Tarefas::instance() {
  static Tarefas t;
  return t;
}

Tarefas::Tarefas() : estado_(std::make_unique<Estado>()) {}
Tarefas::~Tarefas() {
  for (auto& [id, fonte] : estado_->monitores) g_source_remove(fonte);
}

std::function<void(const Tarefa&)>& Tarefas::aoConcluir() {
  static std::function<void(const Tarefa&)> f;
  return f;
}

base::Tarefa<void> Tarefas::pararTudo() {
  ++estado_->parandoTudo;
  std::set<std::string> ids;
  for (const auto& t : lista)
    if ((t.estado == EstadoTarefa::rodando || t.estado == EstadoTarefa::pausada) && pertenceAContaAtual(t))
      ids.insert(t.id);
  for (const auto& [id, n] : estado_->trabalhos)
    if (const Tarefa* t = porId(id); t && pertenceAContaAtual(*t)) ids.insert(id);
  for (const auto& id : ids) {
    try {
      auto parar = this->parar(id);
      co_await std::move(parar);
    } catch (const std::exception&) {
    }
  }
  try {
    auto drenar = _drenarMonitores(ids);
    co_await std::move(drenar);
  } catch (const std::exception&) {
  }
  --estado_->parandoTudo;
}

base::Tarefa<Tarefa> Tarefas::iniciarTrabalhador(std::string conversaId, std::string instrucao, std::string titulo,
                                                 std::string escopo, std::int64_t orcamentoTokens,
                                                 std::map<std::string, std::string> permissoesHerdadas,
                                                 std::string perfil, std::string provedorId, std::string modelo) {
  if (!executarTrabalhador) throw std::runtime_error("O executor de agentes ainda não foi inicializado.");
  // What the delegating conversation has now is what the worker inherits.
  std::optional<nlohmann::json> delegacao;
  if (fotografarDelegacao) {
    try {
      auto ler = fotografarDelegacao(conversaId);
      delegacao = co_await std::move(ler);
    } catch (const std::exception&) {
      // A parent that is gone fails the worker's run, with that reason.
    }
  }
  // The profile is frozen now: later edits do not change a running worker.
  std::optional<PerfilAgenteSnapshot> congelado;
  if (!base::aparar(provedorId).empty() && !base::aparar(modelo).empty()) {
    congelado = PerfilAgenteSnapshot{.modoModelo = ModeloPerfilAgente::fixo,
                                     .provedorId = base::aparar(provedorId),
                                     .modelo = base::aparar(modelo)};
  } else if (!base::aparar(perfil).empty()) {
    std::string conta = delegacao ? delegacao->value("conta", std::string()) : std::string();
    const std::string projeto = delegacao ? delegacao->value("projeto", std::string()) : std::string();
    if (base::aparar(conta).empty()) conta = PerfisAgente::instance().contaLocal();
    const auto achado =
        PerfisAgente::instance().resolver(perfil, base::minusculas(base::aparar(conta)), base::aparar(projeto));
    if (!achado)
      throw std::runtime_error("O perfil de agente \"" + perfil + "\" não existe ou não se aplica ao projeto desta conversa.");
    congelado = achado->snapshot();
  }
  // A worker never gets a tool its delegating conversation was not offered.
  std::optional<std::vector<std::string>> herdadas;
  if (delegacao && delegacao->contains("ferramentas") && (*delegacao)["ferramentas"].is_array()) {
    herdadas.emplace();
    for (const auto& nome : (*delegacao)["ferramentas"])
      if (nome.is_string() && std::find(herdadas->begin(), herdadas->end(), nome.get<std::string>()) == herdadas->end())
        herdadas->push_back(nome.get<std::string>());
  }
  // Each worker runs model turns of its own: a few at a time.
  int daConversa = 0, emTodas = 0;
  for (const auto& x : lista) {
    if (!x.agente || x.estado != EstadoTarefa::rodando) continue;
    ++emTodas;
    if (x.conversaId == conversaId) ++daConversa;
  }
  if (daConversa >= kTrabalhadoresPorConversa)
    throw std::runtime_error(
        "Esta conversa já tem 4 trabalhadores rodando. Aguarde ou cancele um deles antes de delegar outro.");
  if (emTodas >= 8)
    throw std::runtime_error(
        "O Zerezi já tem 8 trabalhadores rodando neste aparelho. Aguarde ou cancele um deles antes de delegar outro.");
  Tarefa t;
  t.id = "a" + std::to_string(g_get_real_time());
  while (porId(t.id)) t.id += "0";
  t.dono = chaveDoDonoAtual();
  t.modelo = base::aparar(modelo);
  t.titulo = base::aparar(titulo).empty() ? std::string("Trabalho delegado") : std::move(titulo);
  t.comando = std::move(instrucao);
  t.escopo = std::move(escopo);
  t.perfil = std::move(perfil);
  t.perfilAgente = std::move(congelado);
  t.ferramentasPermitidas = std::move(herdadas);
  t.orcamentoTokens = orcamentoTokens;
  t.permissoesHerdadas = std::move(permissoesHerdadas);
  t.conversaId = std::move(conversaId);
  t.agente = true;
  t.estado = EstadoTarefa::rodando;
  t.criadaEm = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  t = adicionar(std::move(t));
  base::disparar(_persistir(), "tarefas: gravar trabalhador");
  notifyListeners();
  // A run that fails ends the worker with the failure as its output.
  escopo_.disparar(
      [](Tarefas* self, Tarefa tarefa) -> base::Tarefa<void> {
        std::string falha;
        try {
          auto executar = self->executarTrabalhador(tarefa);
          co_await std::move(executar);
        } catch (const std::exception& e) {
          falha = e.what();
        }
        if (falha.empty()) co_return;
        const Tarefa* agora = self->porId(tarefa.id);
        if (agora && agora->ativa()) self->concluir(tarefa.id, EstadoTarefa::falhou, falha);
      }(this, t),
      "trabalhador " + t.id);
  co_return t;
}

void Tarefas::concluir(const std::string& id, EstadoTarefa estado, std::string saida) {
  for (auto& t : lista) {
    if (t.id != id) continue;
    t.estado = estado;
    if (!t.fim) t.fim = g_get_real_time() / 1000;
    if (!saida.empty()) t.saida = std::move(saida);
    Tarefa copia = t;
    base::disparar(_persistir(), "tarefas: gravar conclusão");
    notifyListeners();
    _notificarConclusaoSeCanonica(copia);
    // A worker's slot is free again.
    if (copia.agente) base::disparar(despacharParalelas(), "despachar tarefas paralelas");
    return;
  }
}

void Tarefas::limparTerminadas() {
  // Only the account's finished commands: workers are their conversations'.
  const auto removidas = std::erase_if(lista, [&](const Tarefa& t) {
    return !t.agente && t.estado != EstadoTarefa::rodando && t.estado != EstadoTarefa::pausada &&
           pertenceAContaAtual(t);
  });
  if (removidas == 0) return;
  base::disparar(_persistir(), "tarefas: gravar limpeza");
  notifyListeners();
}

void Tarefas::adotarTarefasConvidadas(const std::string& de, const std::string& para) {
  const std::string chaveDe = Store::chaveDasTarefasDaConta(de);
  const std::string chavePara = Store::chaveDasTarefasDaConta(para);
  if (chaveDe == chavePara) return;
  bool mudou = false;
  for (auto& t : lista) {
    if (t.dono != chaveDe) continue;
    t.dono = chavePara;
    mudou = true;
  }
  if (!mudou) return;
  base::disparar(_persistir(), "tarefas: gravar adoção");
  notifyListeners();
}

const Tarefa* Tarefas::porId(const std::string& id) const {
  for (const auto& t : lista)
    if (t.id == id) return &t;
  return nullptr;
}

const Tarefa* Tarefas::porConversaFilha(const std::string& conversaId) const {
  if (conversaId.empty()) return nullptr;
  for (const auto& t : lista)
    if (t.agente && t.conversaFilhaId == conversaId) return &t;
  return nullptr;
}

base::Tarefa<bool> Tarefas::orientar(std::string id, std::string orientacao) {
  const std::string texto = base::aparar(orientacao);
  const Tarefa* t = porId(id);
  if (!t || !pertenceAContaAtual(*t) || !t->agente || !orientarTrabalhador || texto.empty() ||
      t->estado == EstadoTarefa::parada)
    co_return false;
  // A parallel worker shares its slots with the queue: only a paused one
  // with its conversation comes back, and only into a free slot.
  if (!t->areaParalela.empty() && (t->aguardandoVaga || t->conversaFilhaId.empty() ||
                                   t->estado == EstadoTarefa::rodando || !_temVagaParalela(*t)))
    co_return false;
  const EstadoTarefa estadoAntes = t->estado;
  const std::optional<std::int64_t> fimAntes = t->fim;
  const std::uint64_t serie = t->serie;
  Tarefa* h = achar(id);
  h->estado = EstadoTarefa::rodando;
  h->fim.reset();
  // Copied first: a listener may add tasks, which moves the records.
  const Tarefa copia = *h;
  notifyListeners();
  // Puts the worker back as it stood, unless the record was replaced meanwhile.
  auto restaurar = [&] {
    Tarefa* x = achar(id);
    if (!x || x->serie != serie) return;
    x->estado = estadoAntes;
    x->fim = fimAntes;
  };
  bool entregue = false;
  try {
    auto orientacaoEntregue = orientarTrabalhador(copia, texto);
    entregue = co_await std::move(orientacaoEntregue);
  } catch (...) {
    restaurar();
    notifyListeners();
    throw;
  }
  if (!entregue) {
    restaurar();
  } else if (Tarefa* x = achar(id); x && x->serie == serie) {
    x->_escrever("\n\n[orientação] " + texto + "\n");
    _adicionarEvento(*x, "orientacao", "Orientação recebida", texto);
    base::disparar(_persistir(), "tarefas: gravar orientação");
  }
  notifyListeners();
  co_return entregue;
}

bool Tarefas::registrarUsoAgente(const std::string& conversaFilhaId, std::int64_t tokens) {
  if (conversaFilhaId.empty() || tokens < 1) return false;
  for (auto& t : lista) {
    if (!t.agente || t.conversaFilhaId != conversaFilhaId) continue;
    t.tokensUsados += tokens;
    const bool esgotado = t.orcamentoTokens >= 1 && t.tokensUsados >= t.orcamentoTokens;
    if (esgotado && t.estado == EstadoTarefa::rodando)
      _adicionarEvento(t, "orcamento", "Orçamento de tokens atingido",
                       std::to_string(t.tokensUsados) + "/" + std::to_string(t.orcamentoTokens));
    base::disparar(_persistir(), "tarefas: gravar uso do trabalhador");
    notifyListeners();
    return esgotado;
  }
  return false;
}

std::vector<Tarefa> Tarefas::tudo() const {
  std::vector<Tarefa> r(lista.rbegin(), lista.rend());
  std::stable_sort(r.begin(), r.end(), [](const Tarefa& a, const Tarefa& b) { return a.criadaEm > b.criadaEm; });
  return r;
}

void Tarefas::registrarEventoDaConversaFilha(const std::string& conversaFilhaId, std::string tipo, std::string rotulo,
                                             std::string detalhe) {
  if (conversaFilhaId.empty()) return;
  for (auto& t : lista) {
    if (!t.agente || t.conversaFilhaId != conversaFilhaId) continue;
    _adicionarEvento(t, std::move(tipo), std::move(rotulo), std::move(detalhe));
    notifyListeners();
    return;
  }
}

bool Tarefas::conversaVisivel(const std::string& conversaId) const {
  return !conversaId.empty() && visivel && visivel(conversaId);
}

bool Tarefas::pertenceAContaAtual(const Tarefa& tarefa) const {
  if (!tarefa.dono.empty()) return tarefa.dono == chaveDoDonoAtual();
  return conversaVisivel(tarefa.conversaId);
}

std::string Tarefas::chaveDoDonoAtual() const {
  return chaveDoDono ? chaveDoDono() : store_->chaveDoDonoDasTarefas();
}

void Tarefas::_adicionarEvento(Tarefa& tarefa, std::string tipo, std::string rotulo, std::string detalhe) {
  tarefa.eventos.push_back({std::move(tipo), std::move(rotulo), std::move(detalhe), g_get_real_time() / 1000});
  constexpr std::size_t kMaximo = 200;
  if (tarefa.eventos.size() > kMaximo) tarefa.eventos.erase(tarefa.eventos.begin(), tarefa.eventos.end() - kMaximo);
}

void Tarefas::_exigirDono(const Tarefa& tarefa) const {
  if (!pertenceAContaAtual(tarefa))
    throw std::logic_error(t("A conta mudou antes de iniciar a tarefa. Tente novamente na conversa atual."));
}

void Tarefas::_notificarConclusaoSeCanonica(const Tarefa& tarefa) {
  const Tarefa* registrada = porId(tarefa.id);
  if (!registrada || registrada->serie != tarefa.serie || !pertenceAContaAtual(*registrada)) return;
  // A copy: the callback may add tasks, which moves the registry's records.
  const Tarefa copia = *registrada;
  if (auto& f = aoConcluir()) f(copia);
}

std::vector<Tarefa> Tarefas::daContaAtual() const {
  std::vector<Tarefa> r;
  for (auto& t : tudo())
    if (pertenceAContaAtual(t)) r.push_back(std::move(t));
  return r;
}

std::vector<Tarefa> tarefasParaAcompanhar(const std::vector<Tarefa>& tarefas, bool incluirAgentes, int limite) {
  const auto teto = static_cast<std::size_t>(std::clamp(limite, 0, 50));
  std::vector<Tarefa> r;
  auto juntar = [&](auto&& entra) {
    for (const auto& t : tarefas) {
      if (r.size() >= teto) return;
      if ((incluirAgentes || !t.agente) && entra(t)) r.push_back(t);
    }
  };
  juntar([](const Tarefa& t) { return t.estado == EstadoTarefa::rodando; });
  juntar([](const Tarefa& t) { return t.estado == EstadoTarefa::pausada; });
  juntar([](const Tarefa& t) { return t.estado != EstadoTarefa::rodando && t.estado != EstadoTarefa::pausada; });
  return r;
}

std::vector<Tarefa> Tarefas::visiveis() const {
  std::vector<Tarefa> r;
  for (const auto& t : lista)
    if (!visivel || visivel(t.conversaId)) r.push_back(t);
  return r;
}

} // namespace zerezi
