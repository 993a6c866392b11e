// Changes of companions: every change of an existing one goes through
// editar, which sends it with the revision it was based on.
#include <algorithm>

#include <glib.h>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "dazudirs/dazudirs_api.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

using J = nlohmann::ordered_json;

namespace {

bool ehConflitoDeRevisao(std::exception_ptr erro) {
  try {
    std::rethrow_exception(erro);
  } catch (const LlmException& e) {
    return e.status() == 409 && e.tipo() == "dazudirs_revisao";
  } catch (...) {
    return false;
  }
}

// A stale name or look, or any change of one key, is safe to send again on
// the refreshed companion; a change of several lists is not.
bool podeRepetir(const J& mudanca) {
  if (mudanca.size() == 1) return true;
  if (mudanca.empty()) return false;
  return std::all_of(mudanca.items().begin(), mudanca.items().end(),
                     [](const auto& item) { return item.key() == "nome" || item.key() == "aparencia"; });
}

const J& dazudirDaResposta(const J& resposta) {
  auto it = resposta.find("dazudir");
  return it != resposta.end() && it->is_object() ? *it : resposta;
}

Dazudir exigirNaLista(const DazudirsEstado& e, const std::string& id) {
  auto d = e.porId(id);
  if (!d) throw ErroDeEstadoDaDazudir(t("Não foi possível salvar. Tente novamente."));
  return *d;
}

// Outside the coroutines: GCC cannot keep an initializer list in their frames.
std::string caminho(const std::string& id) { return caminhoCodificado({id}); }
std::string caminhoDoReinicio(const std::string& id) { return caminhoCodificado({id, "reiniciar"}); }
std::string caminhoDoAgora(const std::string& id, const std::string& rotina) {
  return caminhoCodificado({id, "rotinas", rotina, "agora"});
}

// The objectives with one of them changed (or left out when `mudar` says so).
J objetivosCom(const Dazudir& d, const std::string& objetivoId,
               const std::function<bool(Objetivo&)>& mudar) {
  J lista = J::array();
  for (Objetivo o : d.objetivos) {
    if (o.id == objetivoId && !mudar(o)) continue;
    lista.push_back(o.toJson());
  }
  return lista;
}

} // namespace

base::Tarefa<Dazudir> DazudirsEstado::criar(std::string nome, AparenciaDaDazudir aparencia, bool primeira) {
  _exigirConta();
  const std::string conta = contaDoApp();
  if (primeira && !sincronizada) {
    co_await carregar();
    if (!mesmaConta(conta)) throw ErroDeEstadoDaDazudir(t("A conta mudou. Abra novamente."));
    if (!sincronizada) throw ErroDeEstadoDaDazudir(t("Sem conexão com a sua conta. Tente novamente."));
  }
  // A first companion made on another device wins.
  if (primeira && !dazudirs.empty()) co_return dazudirs.front();
  const int fuso = _fusoMinutos();
  J corpo = J::object();
  corpo["nome"] = base::aparar(nome);
  if (primeira) corpo["primeira"] = true;
  corpo["aparencia"] = aparencia.toJson();
  corpo["fuso"] = fuso;
  auto pedido = DazudirsApi::pedir("POST", "", std::move(corpo));
  const J resposta = co_await std::move(pedido);
  if (!mesmaConta(conta)) throw ErroDeEstadoDaDazudir(t("A conta mudou. Abra novamente."));
  Dazudir nova = Dazudir::fromJson(dazudirDaResposta(resposta));
  std::vector<Dazudir> lista = dazudirs;
  lista.push_back(nova);
  dazudirs = std::move(lista);
  fusosEnviados[nova.id] = fuso;
  co_await _guardar();
  notifyListeners();
  co_return nova;
}

base::Tarefa<void> DazudirsEstado::editar(std::string dazudirId, J mudanca) {
  return _editar(std::move(dazudirId), std::move(mudanca), {});
}

base::Tarefa<void> DazudirsEstado::_editar(std::string dazudirId, J mudanca, Recompor recompor) {
  _exigirConta();
  const std::string conta = contaDoApp();
  const int fuso = _fusoMinutos();
  std::optional<Dazudir> atual = porId(dazudirId);
  if (!atual) co_return;
  const std::vector<RotinaDaDazudir> rotinasAntes = atual->rotinas;
  // The caller may keep changing its object while this waits.
  J copia = J::parse(mudanca.dump());

  auto corpoCom = [&](const J& m, std::int64_t revisao) {
    J corpo = m;
    corpo["revisao"] = revisao;
    corpo["fuso"] = fuso;
    return corpo;
  };

  J resposta;
  std::exception_ptr falha;
  try {
    auto reenvio = DazudirsApi::pedir("PATCH", caminho(dazudirId), corpoCom(copia, atual->revisao));
    resposta = co_await std::move(reenvio);
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    if (!ehConflitoDeRevisao(falha) || !podeRepetir(copia)) std::rethrow_exception(falha);
    auto refresco = DazudirsApi::pedir("GET", "");
    const J lista = co_await std::move(refresco);
    if (!mesmaConta(conta)) co_return;
    _aplicar(lista);
    sincronizada = true;
    atual = porId(dazudirId);
    if (!atual) std::rethrow_exception(falha);
    // A list change is made again on what the other device left, not sent as it was.
    if (recompor) copia = recompor(*atual);
    auto reenvio = DazudirsApi::pedir("PATCH", caminho(dazudirId), corpoCom(copia, atual->revisao));
    resposta = co_await std::move(reenvio);
  }
  if (!mesmaConta(conta)) co_return;

  J objeto;
  const J& d = dazudirDaResposta(resposta);
  if (&d != &resposta || resposta.contains("id")) {
    objeto = d;
  } else {
    objeto = atual->toJson();
    for (const auto& [k, v] : copia.items()) objeto[k] = v;
  }
  const Dazudir novo = _aplicarEncerramentos(Dazudir::fromJson(objeto));
  fusosEnviados[dazudirId] = fuso;
  substituir(novo);
  co_await _guardar();
  notifyListeners();
  if (etapas.atualizarInstrucao) {
    auto instrucao = etapas.atualizarInstrucao(novo);
    co_await std::move(instrucao);
  }
  if (etapas.sincronizarRotinas) {
    auto espelho = etapas.sincronizarRotinas(novo, rotinasAntes);
    co_await std::move(espelho);
  }
}

base::Tarefa<void> DazudirsEstado::pausar(std::string dazudirId) {
  return editar(std::move(dazudirId), J{{"estado", "pausada"}});
}

base::Tarefa<void> DazudirsEstado::retomar(std::string dazudirId) {
  return editar(std::move(dazudirId), J{{"estado", "ativa"}});
}

base::Tarefa<void> DazudirsEstado::reiniciar(std::string dazudirId) {
  _exigirConta();
  const std::string conta = contaDoApp();
  auto pedido = DazudirsApi::pedir("POST", caminhoDoReinicio(dazudirId));
  co_await std::move(pedido);
  if (mesmaConta(conta)) co_await carregar();
}

base::Tarefa<void> DazudirsEstado::executarRotina(std::string dazudirId, std::string rotinaId) {
  _exigirConta();
  const std::string conta = contaDoApp();
  auto pedido = DazudirsApi::pedir("POST", caminhoDoAgora(dazudirId, rotinaId));
  co_await std::move(pedido);
  if (mesmaConta(conta)) co_await carregar();
}

base::Tarefa<void> DazudirsEstado::excluir(std::string dazudirId) {
  _exigirConta();
  const std::string conta = contaDoApp();
  auto pedido = DazudirsApi::pedir("DELETE", caminho(dazudirId));
  co_await std::move(pedido);
  if (etapas.soltarHumor) etapas.soltarHumor(dazudirId);
  if (!mesmaConta(conta)) co_return;
  if (etapas.removerRotinas) {
    auto remocao = etapas.removerRotinas(dazudirId);
    co_await std::move(remocao);
    if (!mesmaConta(conta)) co_return;
  }
  const std::optional<Dazudir> removida = porId(dazudirId);
  std::vector<Dazudir> lista;
  for (const auto& d : dazudirs)
    if (d.id != dazudirId) lista.push_back(d);
  dazudirs = std::move(lista);
  atividadesPendentes.erase(dazudirId);
  pastas.erase(dazudirId);
  fusosEnviados.erase(dazudirId);
  std::optional<std::string> conversa;
  if (auto it = conversas.find(dazudirId); it != conversas.end()) {
    conversa = it->second;
    conversas.erase(it);
  } else if (removida) {
    conversa = idDaConversa(*removida);
  }
  if (conversa && ganchos_.temConversaLocal && ganchos_.apagarConversaLocal) {
    auto consulta = ganchos_.temConversaLocal(*conversa);
    const bool existe = co_await std::move(consulta);
    if (!mesmaConta(conta)) co_return;
    if (existe) {
      auto exclusao = ganchos_.apagarConversaLocal(*conversa);
      co_await std::move(exclusao);
    }
    if (!mesmaConta(conta)) co_return;
  }
  co_await _guardar();
  notifyListeners();
}

base::Tarefa<void> DazudirsEstado::adicionarObjetivo(std::string dazudirId, std::string texto) {
  _exigirConta();
  const Dazudir d = exigirNaLista(*this, dazudirId);
  const Objetivo novo{"o" + std::to_string(g_get_real_time()), base::aparar(texto), false};
  auto com = [novo](const Dazudir& alvo) {
    J lista = listaJson(alvo.objetivos);
    const bool jaTem = std::any_of(alvo.objetivos.begin(), alvo.objetivos.end(),
                                   [&](const Objetivo& o) { return o.id == novo.id; });
    if (!jaTem) lista.push_back(novo.toJson());
    return J{{"objetivos", std::move(lista)}};
  };
  auto edicao = _editar(dazudirId, com(d), com);
  co_await std::move(edicao);
}

base::Tarefa<void> DazudirsEstado::marcar(std::string dazudirId, std::string objetivoId, bool feito) {
  if (feito) {
    auto encerramento = _encerrarObjetivo(std::move(dazudirId), std::move(objetivoId));
    co_await std::move(encerramento);
    co_return;
  }
  _exigirConta();
  const Dazudir d = exigirNaLista(*this, dazudirId);
  if (auto it = missoesEncerradas.find(dazudirId); it != missoesEncerradas.end()) {
    if (auto e = it->second.find(objetivoId); e != it->second.end() && e->second == "concluida") {
      // Reopened, but its mission stays off.
      e->second = "inativa";
      co_await _guardar();
    }
  }
  auto reaberto = [objetivoId](const Dazudir& alvo) {
    return J{{"objetivos", objetivosCom(alvo, objetivoId, [](Objetivo& o) {
                o.feito = false;
                return true;
              })}};
  };
  auto edicao = _editar(dazudirId, reaberto(d), reaberto);
  co_await std::move(edicao);
}

base::Tarefa<void> DazudirsEstado::remover(std::string dazudirId, std::string objetivoId) {
  return _encerrarObjetivo(std::move(dazudirId), std::move(objetivoId), true);
}

base::Tarefa<void> DazudirsEstado::_encerrarObjetivo(std::string dazudirId, std::string objetivoId, bool remover) {
  _exigirConta();
  const std::string conta = contaDoApp();
  const std::optional<Dazudir> d = porId(dazudirId);
  if (!d) co_return;
  const std::string idDaMissao = "missao_" + objetivoId;
  const bool temMissao = std::any_of(d->rotinas.begin(), d->rotinas.end(),
                                     [&](const RotinaDaDazudir& r) { return r.id == idDaMissao; });
  bool registrado = false;
  if (auto it = missoesEncerradas.find(dazudirId); it != missoesEncerradas.end())
    registrado = it->second.count(objetivoId) > 0;

  if (!temMissao && !registrado) {
    auto encerrado = [objetivoId, remover](const Dazudir& alvo) {
      return J{{"objetivos", objetivosCom(alvo, objetivoId, [remover](Objetivo& o) {
                  o.feito = true;
                  return !remover;
                })}};
    };
    auto edicao = _editar(dazudirId, encerrado(*d), encerrado);
    co_await std::move(edicao);
    co_return;
  }

  // Kept here first, so the closing sticks even when the service cannot hear it now.
  missoesEncerradas[dazudirId][objetivoId] = remover ? "removida" : "concluida";
  const Dazudir encerrada = _aplicarEncerramentos(*d);
  substituir(encerrada);
  co_await _guardar();
  if (!mesmaConta(conta)) co_return;
  if (ganchos_.desligarAutomacao) {
    auto desligamento = ganchos_.desligarAutomacao("dazudir:" + dazudirId + ":" + idDaMissao);
    co_await std::move(desligamento);
    if (!mesmaConta(conta)) co_return;
  }
  notifyListeners();
  J mudanca = J::object();
  mudanca["objetivos"] = listaJson(encerrada.objetivos);
  mudanca["rotinas"] = listaJson(encerrada.rotinas);
  auto edicao = editar(dazudirId, std::move(mudanca));
  co_await std::move(edicao);
}

base::Tarefa<void> DazudirsEstado::salvarRotina(std::string dazudirId, RotinaDaDazudir rotina) {
  _exigirConta();
  const Dazudir d = exigirNaLista(*this, dazudirId);
  // An edited routine moves to the end of the list.
  auto com = [rotina](const Dazudir& alvo) {
    J lista = J::array();
    for (const auto& r : alvo.rotinas)
      if (r.id != rotina.id) lista.push_back(r.toJson());
    lista.push_back(rotina.toJson());
    return J{{"rotinas", std::move(lista)}};
  };
  auto edicao = _editar(dazudirId, com(d), com);
  co_await std::move(edicao);
}

base::Tarefa<void> DazudirsEstado::removerRotina(std::string dazudirId, std::string rotinaId) {
  _exigirConta();
  const Dazudir d = exigirNaLista(*this, dazudirId);
  auto sem = [rotinaId](const Dazudir& alvo) {
    J lista = J::array();
    for (const auto& r : alvo.rotinas)
      if (r.id != rotinaId) lista.push_back(r.toJson());
    return J{{"rotinas", std::move(lista)}};
  };
  auto edicao = _editar(dazudirId, sem(d), sem);
  co_await std::move(edicao);
}

std::string mensagemDeErroDaDazudir(std::exception_ptr erro) {
  if (erro && ehConflitoDeRevisao(erro)) return t("Esta Dazudir mudou em outro aparelho. Atualize e tente de novo.");
  return t("Não foi possível salvar. Tente novamente.");
}

} // namespace zerezi
