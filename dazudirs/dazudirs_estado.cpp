#include "dazudirs/dazudirs_estado.hpp"

#include <algorithm>
#include <cmath>

#include <glib.h>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/projetos/estado_pasta_projeto.hpp"
#include "data/log_local.hpp"
#include "data/registros/linha.hpp"
#include "dazudirs/conversa_da_conta.hpp"
#include "dazudirs/dazudirs_api.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

using J = nlohmann::ordered_json;

namespace {

constexpr unsigned kIntervaloDaCargaS = 120;

void registrarFalha(std::string_view onde, std::exception_ptr erro) {
  LogLocal::instance().registrar("[dazudirs] " + std::string(onde) + ": " + textoDaFalha(erro));
}

// Outside the coroutines: GCC cannot keep an initializer list in their frames.
std::string caminhoDe(const std::string& id) { return caminhoCodificado({id}); }

[[noreturn]] void recusarCache(std::string_view chave) {
  throw ErroDeRegistro("cache das dazudirs: " + std::string(chave));
}

const J* campoDoCache(const J& o, std::string_view chave) {
  auto it = o.find(chave);
  if (it == o.end() || it->is_null()) return nullptr;
  return &*it;
}

const J* objetoEm(const J& o, std::string_view chave) {
  const J* v = campoDoCache(o, chave);
  if (v && !v->is_object()) recusarCache(chave);
  return v;
}

std::string textoDe(const J& v, std::string_view chave) {
  if (!v.is_string()) recusarCache(chave);
  return v.get<std::string>();
}

std::vector<std::string> textosDe(const J& v, std::string_view chave) {
  if (!v.is_array()) recusarCache(chave);
  std::vector<std::string> r;
  for (const auto& e : v) r.push_back(textoDe(e, chave));
  return r;
}

std::int64_t inteiroDe(const J& v, std::string_view chave) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isfinite(d) && std::fabs(d) < 9.2e18) return static_cast<std::int64_t>(d);
  }
  recusarCache(chave);
}

} // namespace

DazudirsEstado& DazudirsEstado::instance() {
  static DazudirsEstado d;
  return d;
}

DazudirsEstado::DazudirsEstado() = default;
DazudirsEstado::~DazudirsEstado() = default;

void DazudirsEstado::usar(Ganchos ganchos) { ganchos_ = std::move(ganchos); }

void DazudirsEstado::ligar() {
  if (ligado_) return;
  ligado_ = true;
  if (ganchos_.ouvirConta) ganchos_.ouvirConta([this] { _contaMudou(); });
  // The engine lives as long as the process, and so does its timer.
  g_timeout_add_seconds(
      kIntervaloDaCargaS,
      +[](gpointer) -> gboolean {
        base::disparar(DazudirsEstado::instance().carregar(), "dazudirs: carga periódica");
        return G_SOURCE_CONTINUE;
      },
      nullptr);
  if (ganchos_.ouvirRetomada)
    ganchos_.ouvirRetomada([this] {
      if (temConta()) base::disparar(carregar(), "dazudirs: carga na volta");
    });
  _contaMudou();
  notifyListeners();
}

std::string DazudirsEstado::contaDoApp() const { return ganchos_.contaAtual ? ganchos_.contaAtual() : std::string(); }

void DazudirsEstado::_contaMudou() {
  const std::string conta = contaDoApp();
  if (conta == contaAtual.value_or("")) return;
  _limpar();
  contaAtual = conta;
  if (!conta.empty()) base::disparar(carregar(), "dazudirs: carga da conta");
  notifyListeners();
}

void DazudirsEstado::_limpar() {
  dazudirs = {};
  restaurandoRotinas = true;
  carregada = false;
  sincronizada = false;
  relatoriosNoChat = false;
  mostrarNaLista = true;
  seguirMouse = true;
  modoMascote = "app";
  mascoteEscolhida.clear();
  revisaoDasPreferencias = 0;
  missoesEncerradas.clear();
  atividadesPendentes.clear();
  conversas.clear();
  fusosEnviados.clear();
  pastas.clear();
  conversasEmCurso.clear();
  preferenciasPendentes.clear();
  legadosJuntados.clear();
  revisoesDosLegados.clear();
}

base::Tarefa<void> DazudirsEstado::carregar() {
  const std::string conta = contaDoApp();
  std::shared_ptr<Pendente> pendente;
  if (auto it = cargasEmCurso.find(conta); it != cargasEmCurso.end()) {
    pendente = it->second;
  } else {
    pendente = std::make_shared<Pendente>();
    cargasEmCurso[conta] = pendente;
    auto rodar = [](DazudirsEstado* e, std::string conta, std::shared_ptr<Pendente> p) -> base::Tarefa<void> {
      std::exception_ptr falha;
      try {
        auto carga = e->_carregar(conta);
        co_await std::move(carga);
      } catch (...) {
        falha = std::current_exception();
      }
      if (auto it = e->cargasEmCurso.find(conta); it != e->cargasEmCurso.end() && it->second == p)
        e->cargasEmCurso.erase(it);
      if (falha) p->falhar(falha);
      else p->cumprir(true);
    };
    base::disparar(rodar(this, conta, pendente), "dazudirs: carga");
  }
  co_await *pendente;
}

base::Tarefa<void> DazudirsEstado::_carregar(std::string conta) {
  if (conta.empty()) co_return;
  restaurandoRotinas = true;
  if (contaAtual.value_or("") != conta) {
    _limpar();
    contaAtual = conta;
  }

  if (!carregada) {
    std::optional<std::string> texto;
    bool lido = true;
    try {
      if (ganchos_.lerPreferencia) {
        auto leitura = ganchos_.lerPreferencia(_chave(conta));
        texto = co_await std::move(leitura);
      }
    } catch (...) {
      lido = false;
    }
    if (!mesmaConta(conta)) co_return;
    if (lido) {
      try {
        _aplicarCache(texto ? J::parse(*texto) : J::object());
      } catch (...) {
        // What read before the bad value stays; the service phase still runs.
      }
    }
    notifyListeners();
  }

  // The routines of the companions held now, one by one; false when the
  // account changed meanwhile.
  auto restaurarRotinas = [](DazudirsEstado* e, std::string conta) -> base::Tarefa<bool> {
    for (const Dazudir& d : std::vector<Dazudir>(e->dazudirs)) {
      if (e->etapas.recuperarRotinas) {
        auto restauro = e->etapas.recuperarRotinas(d);
        co_await std::move(restauro);
      }
      if (!e->mesmaConta(conta)) co_return false;
    }
    co_return true;
  };
  restaurandoRotinas = true;
  auto doCache = restaurarRotinas(this, conta);
  if (!co_await std::move(doCache)) co_return;
  restaurandoRotinas = false;

  bool seguir = true;
  try {
    auto fases = _fasesDoServico(conta);
    seguir = co_await std::move(fases);
  } catch (...) {
    registrarFalha("carga", std::current_exception());
  }
  if (!seguir || !mesmaConta(conta)) co_return;

  auto doServico = restaurarRotinas(this, conta);
  if (!co_await std::move(doServico)) co_return;
  restaurandoRotinas = false;
  if (ganchos_.verificarAutomacoes) co_await ganchos_.verificarAutomacoes();
}

// False when the account changed under it: the load ends there.
base::Tarefa<bool> DazudirsEstado::_fasesDoServico(std::string conta) {
  auto pedido = DazudirsApi::pedir("GET", "");
  J resposta = co_await std::move(pedido);
  if (!mesmaConta(conta)) co_return false;

  std::map<std::string, std::vector<RotinaDaDazudir>> anteriores;
  for (const auto& d : dazudirs) anteriores.try_emplace(d.id, d.rotinas);

  restaurandoRotinas = true;
  _aplicar(resposta);
  sincronizada = true;
  const J* rnc = campoDoCache(resposta, "relatorios_no_chat");
  relatoriosNoChat = rnc && rnc->is_boolean() && rnc->get<bool>();
  if (const J* p = campoDoCache(resposta, "preferencias"); p && p->is_object() && etapas.aplicarPreferenciasDaConta)
    etapas.aplicarPreferenciasDaConta(*p);

  const int fuso = _fusoMinutos();
  // A change of one companion with this computer's offset; the answer takes
  // its place. False when the account changed meanwhile.
  auto enviarComFuso = [](DazudirsEstado* e, std::string conta, std::string id, J corpo,
                          int fuso) -> base::Tarefa<bool> {
    corpo["fuso"] = fuso;
    auto pedido = DazudirsApi::pedir("PATCH", caminhoDe(id), std::move(corpo));
    J r = co_await std::move(pedido);
    if (!e->mesmaConta(conta)) co_return false;
    const J* d = campoDoCache(r, "dazudir");
    const J& obj = d && d->is_object() ? *d : r;
    const J* oid = campoDoCache(obj, "id");
    if (oid && oid->is_string() && oid->get<std::string>() == id)
      e->substituir(e->_aplicarEncerramentos(Dazudir::fromJson(obj)));
    e->fusosEnviados[id] = fuso;
    co_return true;
  };

  // Objectives closed here while the service still has them open.
  if (const J* lista = campoDoCache(resposta, "dazudirs"); lista && lista->is_array()) {
    const J copia = *lista;
    for (const auto& obj : copia) {
      const Dazudir a = Dazudir::fromJson(obj);
      const Dazudir b = _aplicarEncerramentos(a);
      if (jsonDosObjetivos(a.objetivos) == jsonDosObjetivos(b.objetivos) &&
          jsonDasRotinas(a.rotinas) == jsonDasRotinas(b.rotinas))
        continue;
      J corpo = J::object();
      corpo["objetivos"] = listaJson(b.objetivos);
      corpo["rotinas"] = listaJson(b.rotinas);
      corpo["revisao"] = b.revisao;
      auto envio = enviarComFuso(this, conta, a.id, std::move(corpo), fuso);
      if (!co_await std::move(envio)) co_return false;
    }
  }

  // Cloud routines run by the person's clock: the service learns each new offset once.
  for (const Dazudir& d : std::vector<Dazudir>(dazudirs)) {
    const bool naNuvem = std::any_of(d.rotinas.begin(), d.rotinas.end(),
                                     [](const RotinaDaDazudir& r) { return r.onde == "nuvem"; });
    if (!naNuvem) continue;
    if (auto it = fusosEnviados.find(d.id); it != fusosEnviados.end() && it->second == fuso) continue;
    auto envio = enviarComFuso(this, conta, d.id, J::object(), fuso);
    if (!co_await std::move(envio)) co_return false;
  }

  co_await _guardar();
  if (!mesmaConta(conta)) co_return false;
  notifyListeners();

  if (etapas.enviarPreferencias) co_await etapas.enviarPreferencias();
  if (!mesmaConta(conta)) co_return false;
  if (etapas.conciliarConversas) {
    auto conciliacao = etapas.conciliarConversas(conta);
    co_await std::move(conciliacao);
  }
  if (!mesmaConta(conta)) co_return false;
  for (const Dazudir& d : std::vector<Dazudir>(dazudirs)) {
    std::optional<std::vector<RotinaDaDazudir>> antes;
    if (auto it = anteriores.find(d.id); it != anteriores.end()) antes = it->second;
    if (etapas.sincronizarRotinas) {
      auto espelho = etapas.sincronizarRotinas(d, std::move(antes));
      co_await std::move(espelho);
    }
    if (!mesmaConta(conta)) co_return false;
  }
  if (etapas.enviarAtividade) co_await etapas.enviarAtividade();
  if (!mesmaConta(conta)) co_return false;
  if (etapas.puxarRelatorios) co_await etapas.puxarRelatorios();
  co_return mesmaConta(conta);
}

void DazudirsEstado::_aplicar(const J& resposta) {
  std::vector<Dazudir> nova;
  if (const J* lista = campoDoCache(resposta, "dazudirs")) {
    if (!lista->is_array()) throw ErroDeRegistro("dazudirs: não é lista");
    for (const auto& obj : *lista) nova.push_back(_aplicarEncerramentos(Dazudir::fromJson(obj)));
  }
  dazudirs = std::move(nova);
  carregada = true;
}

Dazudir DazudirsEstado::_aplicarEncerramentos(const Dazudir& dazudir) const {
  auto it = missoesEncerradas.find(dazudir.id);
  if (it == missoesEncerradas.end() || it->second.empty()) return dazudir;
  const auto& c = it->second;
  J j = dazudir.toJson();
  J objetivos = J::array();
  for (const auto& o : dazudir.objetivos) {
    auto e = c.find(o.id);
    if (e != c.end() && e->second == "removida") continue;
    Objetivo novo = o;
    if (e != c.end() && e->second == "concluida") novo.feito = true;
    objetivos.push_back(novo.toJson());
  }
  J rotinas = J::array();
  for (const auto& r : dazudir.rotinas) {
    RotinaDaDazudir nova = r;
    for (const auto& [objetivoId, estado] : c)
      if (r.id == "missao_" + objetivoId) nova.ativa = false;
    rotinas.push_back(nova.toJson());
  }
  j["objetivos"] = std::move(objetivos);
  j["rotinas"] = std::move(rotinas);
  return Dazudir::fromJson(j);
}

void DazudirsEstado::substituir(const Dazudir& dazudir) {
  std::vector<Dazudir> nova = dazudirs;
  for (auto& d : nova)
    if (d.id == dazudir.id) {
      d = dazudir;
      break;
    }
  dazudirs = std::move(nova);
}

J DazudirsEstado::_cache() const {
  J c = J::object();
  c["dazudirs"] = listaJson(dazudirs);
  c["lista"] = mostrarNaLista;
  c["modo"] = modoMascote;
  c["seguir_mouse"] = seguirMouse;
  c["escolhida"] = mascoteEscolhida;
  c["conversas"] = J(conversas);
  c["fusos_enviados"] = J(fusosEnviados);
  c["pastas"] = J(pastas);
  J atividades = J::object();
  for (const auto& [id, lista] : atividadesPendentes) {
    J a = J::array();
    for (const auto& v : lista) a.push_back(v.json());
    atividades[id] = std::move(a);
  }
  c["atividades_pendentes"] = std::move(atividades);
  c["missoes_encerradas"] = J(missoesEncerradas);
  J pendentes = J::object();
  for (const auto& [k, v] : preferenciasPendentes) pendentes[k] = v.json();
  c["preferencias_pendentes"] = std::move(pendentes);
  c["preferencias_revisao"] = revisaoDasPreferencias;
  c["relatorios_no_chat"] = relatoriosNoChat;
  c["legados_juntados"] = J(legadosJuntados);
  c["legados_revisoes"] = J(revisoesDosLegados);
  return c;
}

void DazudirsEstado::_aplicarCache(const J& cache) {
  if (!cache.is_object()) recusarCache("raiz");
  if (const J* m = objetoEm(cache, "missoes_encerradas"))
    for (const auto& [id, estados] : m->items()) {
      if (!estados.is_object()) recusarCache("missoes_encerradas");
      auto& destino = missoesEncerradas[id];
      for (const auto& [objetivo, estado] : estados.items()) destino[objetivo] = textoDe(estado, "missoes_encerradas");
    }
  _aplicar(cache);
  const J* lista = campoDoCache(cache, "lista");
  mostrarNaLista = !(lista && lista->is_boolean() && !lista->get<bool>());
  if (const J* modo = campoDoCache(cache, "modo")) {
    const std::string m = textoDe(*modo, "modo");
    // The mascot no longer has a desktop-only mode; it lives in the app.
    modoMascote = m == "desktop" ? "app" : m;
  } else {
    modoMascote = "app";
  }
  const J* seguir = campoDoCache(cache, "seguir_mouse");
  seguirMouse = !(seguir && seguir->is_boolean() && !seguir->get<bool>());
  const J* escolhida = campoDoCache(cache, "escolhida");
  mascoteEscolhida = escolhida ? textoDe(*escolhida, "escolhida") : std::string();
  if (const J* p = objetoEm(cache, "preferencias_pendentes"))
    for (const auto& [k, v] : p->items()) preferenciasPendentes[k] = ValorJson(v);
  const J* rev = campoDoCache(cache, "preferencias_revisao");
  revisaoDasPreferencias = rev ? inteiroDe(*rev, "preferencias_revisao") : 0;
  const J* rnc = campoDoCache(cache, "relatorios_no_chat");
  relatoriosNoChat = rnc && rnc->is_boolean() && rnc->get<bool>();
  if (const J* r = objetoEm(cache, "legados_revisoes"))
    for (const auto& [k, v] : r->items()) revisoesDosLegados[k] = inteiroDe(v, "legados_revisoes");
  if (const J* l = campoDoCache(cache, "legados_juntados"))
    for (auto& k : textosDe(*l, "legados_juntados")) legadosJuntados.insert(std::move(k));
  if (const J* c = objetoEm(cache, "conversas"))
    for (const auto& [k, v] : c->items()) conversas[k] = textoDe(v, "conversas");
  if (const J* f = objetoEm(cache, "fusos_enviados"))
    for (const auto& [k, v] : f->items()) fusosEnviados[k] = inteiroDe(v, "fusos_enviados");
  if (const J* a = objetoEm(cache, "atividades_pendentes"))
    for (const auto& [k, v] : a->items()) {
      if (!v.is_array()) recusarCache("atividades_pendentes");
      auto& destino = atividadesPendentes[k];
      for (const auto& item : v) {
        if (!item.is_object()) recusarCache("atividades_pendentes");
        destino.emplace_back(item);
      }
    }
  if (const J* p = objetoEm(cache, "pastas"))
    for (const auto& [k, v] : p->items()) {
      auto& destino = pastas[k];
      for (auto& caminho : textosDe(v, "pastas")) destino.push_back(std::move(caminho));
    }
}

base::Tarefa<void> DazudirsEstado::_guardar() {
  const std::string conta = contaDoApp();
  if (conta.empty() || conta != contaAtual.value_or("")) co_return;
  if (!ganchos_.gravarPreferencia) co_return;
  auto gravacao = ganchos_.gravarPreferencia(_chave(conta), _cache().dump());
  co_await std::move(gravacao);
}

std::optional<Dazudir> DazudirsEstado::escolhida() const {
  if (dazudirs.empty()) return std::nullopt;
  for (const auto& d : dazudirs)
    if (d.id == mascoteEscolhida) return d;
  return dazudirs.front();
}

std::optional<Dazudir> DazudirsEstado::porId(const std::string& id) const {
  for (const auto& d : dazudirs)
    if (d.id == id) return d;
  return std::nullopt;
}

std::optional<Dazudir> DazudirsEstado::daConversa(const std::string& conversaId) const {
  const std::string conta = contaDoApp();
  for (const auto& d : dazudirs) {
    auto it = conversas.find(d.id);
    if ((it != conversas.end() && it->second == conversaId) || idDaConversa(d) == conversaId ||
        conversa_da_conta::ehLegadoDaDazudir(conversaId, conta, d.id))
      return d;
  }
  return std::nullopt;
}

std::optional<std::string> DazudirsEstado::conversaDe(const std::string& dazudirId) const {
  auto it = conversas.find(dazudirId);
  if (it == conversas.end()) return std::nullopt;
  return it->second;
}

std::string DazudirsEstado::idDaConversa(const Dazudir& dazudir) const {
  return conversa_da_conta::idDaConversaDaDazudir(dazudir.id, dazudir.conversaId);
}

std::vector<std::string> DazudirsEstado::pastasDe(const std::string& dazudirId) const {
  auto it = pastas.find(dazudirId);
  if (it == pastas.end()) return {};
  return it->second;
}

base::Tarefa<void> DazudirsEstado::definirPastas(std::string dazudirId, std::vector<std::string> lista) {
  pastas[dazudirId] = std::move(lista);
  co_await _guardar();
  notifyListeners();
}

int DazudirsEstado::_fusoMinutos() const {
  if (ganchos_.fusoMinutos) return ganchos_.fusoMinutos();
  GDateTime* agora = g_date_time_new_now_local();
  const GTimeSpan desvio = g_date_time_get_utc_offset(agora);
  g_date_time_unref(agora);
  return static_cast<int>(desvio / G_TIME_SPAN_MINUTE);
}

void DazudirsEstado::_exigirConta() const {
  if (!temConta()) throw ErroDeEstadoDaDazudir(t("Entre na sua conta Zerezi."));
}

} // namespace zerezi
