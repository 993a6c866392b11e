#include "app/estado/familias/espaco_da_conta.hpp"

#include <algorithm>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/sincronizacao/espaco_da_conta_privado.hpp"
#include "app/sincronizacao/sincronia_coalescida.hpp"
#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/projetos/projetos.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

using json = nlohmann::json;
using Mapa = std::map<std::string, std::int64_t>;

namespace {

namespace campo = base::campo;

Mapa mapaDe(const json& mapa, const char* chave) {
  Mapa r;
  const json* m = campo::membro(mapa, chave);
  if (!m || !m->is_object()) return r;
  for (const auto& [k, v] : m->items()) r[k] = campo::comoInteiro(v).value_or(0);
  return r;
}

std::int64_t em(const Mapa& m, const std::string& nome) {
  auto it = m.find(nome);
  return it == m.end() ? 0 : it->second;
}

// Each server time replaces the local one only when later.
Mapa mesclarPeloMaior(Mapa local, const Mapa& doServidor) {
  for (const auto& [k, v] : doServidor) {
    if (v > em(local, k)) local[k] = v;
  }
  return local;
}

// Deleted at T, it comes back only when created again after T.
bool morta(const std::string& nome, const Mapa& criados, const Mapa& apagados) {
  auto it = apagados.find(nome);
  return it != apagados.end() && it->second >= em(criados, nome);
}

bool contidoEm(const std::set<std::string>& a, const std::set<std::string>& b) {
  return a.size() == b.size() && std::all_of(a.begin(), a.end(), [&](const auto& x) { return b.count(x) > 0; });
}

bool mesmoMapa(const Mapa& a, const Mapa& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [k, v] : a) {
    auto it = b.find(k);
    if (it == b.end() || it->second != v) return false;
  }
  return true;
}

std::string assinaturaDoProjeto(const json& p) {
  constexpr char kNul = '\0';
  const auto onde = campo::formaDeTexto(p, "onde");
  const auto lugar = onde == "ssh" || onde == "rede" ? onde : std::string("local");
  const auto porta = campo::formaDeTexto(p, "porta", "22");
  const auto dono = campo::formaDeTexto(p, "dono");
  std::string verificada, ausente;
  if (lugar == "local" && !base::aparar(dono).empty() && p.contains("pasta_estado")) {
    const auto& e = p["pasta_estado"];
    verificada = campo::formaDeTexto(e, "verificada_em");
    ausente = campo::formaDeTexto(e, "ausente_desde");
  }
  std::string r;
  for (const auto& parte : {base::aparar(campo::formaDeTexto(p, "nome")), campo::formaDeTexto(p, "caminho"), lugar,
                            campo::formaDeTexto(p, "host"), campo::formaDeTexto(p, "usuario"), porta, dono,
                            verificada, ausente}) {
    r += parte;
    r += kNul;
  }
  return r;
}

std::map<std::string, std::string> assinaturas(const json& lista) {
  std::map<std::string, std::string> r;
  if (!lista.is_array()) return r;
  for (const auto& p : lista) {
    if (!p.is_object()) continue;
    auto nome = base::aparar(campo::formaDeTexto(p, "nome"));
    if (!nome.empty()) r[nome] = assinaturaDoProjeto(p);
  }
  return r;
}

json emFormaDeSync(const std::vector<Projeto>& projetos) {
  auto r = json::array();
  for (const auto& p : projetos) r.push_back(p.toSyncJson());
  return r;
}

std::set<std::string> nomesDe(const std::vector<Projeto>& projetos) {
  std::set<std::string> r;
  for (const auto& p : projetos) {
    auto n = base::aparar(p.nome);
    if (!n.empty()) r.insert(n);
  }
  return r;
}

bool pastaPresente(const Projeto& p) { return p.pastaEstado && !p.pastaEstado->ausenteDesde; }

bool desteAparelho(const Projeto& p, const std::string& host) {
  const auto dono = base::aparar(p.dono);
  if (dono.empty()) return caminhoCompativelComPlataforma(p.caminho);
  return dono == base::aparar(host);
}

std::int64_t verificadaEm(const Projeto& p) { return p.pastaEstado ? p.pastaEstado->verificadaEm : 0; }

json marcaEmJson(const MarcaDoEspaco& m) {
  json j = {{"pasta", m.pasta}, {"em", m.em}};
  if (m.zu) j["zu"] = true;
  if (m.codigo) j["codigo"] = true;
  return j;
}

// The server's projects, objects only.
json projetosDoServidorEm(const json& servidor) {
  json projetosDoServidor = json::array();
  if (auto it = servidor.find("projetos"); it != servidor.end() && it->is_array())
    for (const auto& p : *it)
      if (p.is_object()) projetosDoServidor.push_back(p);
  return projetosDoServidor;
}

// When each project was last named here and on the server, and when it was erased.
struct DatasDosProjetos {
  const Mapa& projetosEm;
  const Mapa& projetosApagados;
  const Mapa& projetosEmServidor;
  const Mapa& projetosEmGuardado;
};

// Brings in the server's projects: new ones are added, a newer copy of another device's replaces ours,
// and a folder check seen later on the server is taken.
void mesclarProjetosDoServidor(std::vector<Projeto>& projetos, const json& projetosDoServidor, const std::string& host,
                               const DatasDosProjetos& datas) {
  const auto& [projetosEm, projetosApagados, projetosEmServidor, projetosEmGuardado] = datas;
  for (const auto& obj : projetosDoServidor) {
    const auto nome = base::aparar(campo::formaDeTexto(obj, "nome"));
    if (nome.empty() || morta(nome, projetosEm, projetosApagados)) continue;
    auto remoto = Projeto::fromSyncJson(obj);
    auto local = std::find_if(projetos.begin(), projetos.end(),
                              [&](const Projeto& p) { return base::aparar(p.nome) == nome; });
    if (local == projetos.end()) {
      projetos.push_back(std::move(remoto));
      continue;
    }
    if (local->onde == OndeMora::local && remoto.onde == OndeMora::local && !desteAparelho(*local, host)) {
      if (base::aparar(local->dono) == base::aparar(remoto.dono) &&
          em(projetosEmServidor, nome) > em(projetosEmGuardado, nome)) {
        *local = std::move(remoto);
        continue;
      }
    }
    if (local->onde != OndeMora::local || desteAparelho(*local, host)) continue;
    if (local->identidadeNoCatalogo() == remoto.identidadeNoCatalogo() && verificadaEm(remoto) > verificadaEm(*local)) {
      local->pastaEstado = EstadoDaPasta{remoto.pastaEstado->verificadaEm, remoto.pastaEstado->ausenteDesde};
    }
  }
}

std::map<std::string, MarcaDoEspaco> marcasDoServidorEm(const json& servidor) {
  std::map<std::string, MarcaDoEspaco> marcas;
  if (auto it = servidor.find("chats"); it != servidor.end() && it->is_object()) {
    for (const auto& [chave, v] : it->items()) {
      MarcaDoEspaco m;
      m.pasta = campo::formaDeTexto(v, "pasta");
      m.em = campo::inteiro(v, "em").value_or(0);
      m.zu = campo::booleano(v, "zu", false);
      m.codigo = campo::booleano(v, "codigo", false);
      marcas[chave] = m;
    }
  }
  return marcas;
}

// Local marks that win replace the server's; each mark ends with its canonical code flag. Tells whether any changed.
bool mesclarMarcasLocais(std::map<std::string, MarcaDoEspaco>& marcas, const std::vector<Conversation>& conversas) {
  const auto marcasDoServidor = marcas;
  bool marcaMudou = false;
  for (const auto& [chave, l] : marcasLocaisDoEspaco(conversas)) {
    std::optional<MarcaDoEspaco> doServ;
    if (auto it = marcasDoServidor.find(chave); it != marcasDoServidor.end()) doServ = it->second;
    if (marcaLocalVenceNoEspaco(l, doServ)) {
      auto m = l;
      m.zu = l.zu || (doServ && doServ->zu);
      if (!doServ || *doServ != m) marcaMudou = true;
      marcas[chave] = m;
    } else if (l.zu && !doServ->zu) {
      // A ZU mark is never dropped by a merge.
      marcas[chave].zu = true;
      marcaMudou = true;
    }
  }
  for (auto& [chave, m] : marcas) {
    const bool canonico = codigoCanonico(m.pasta, m.zu);
    if (m.codigo != canonico) {
      m.codigo = canonico;
      marcaMudou = true;
    }
  }
  return marcaMudou;
}

} // namespace

// ---- merge rules ----

bool codigoCanonico(const std::string& pasta, bool zu) { return !base::aparar(pasta).empty() && !zu; }

std::string chaveNoEspaco(const Conversation& conversa) {
  if (conversa.remoteId && !base::aparar(*conversa.remoteId).empty()) return *conversa.remoteId;
  return conversa.id();
}

bool marcaLocalVenceNoEspaco(const MarcaDoEspaco& local, const std::optional<MarcaDoEspaco>& doServidor) {
  if (!doServidor) return true;
  if (local.em > doServidor->em) return true;
  return local.em == doServidor->em && !local.pasta.empty() && doServidor->pasta.empty();
}

std::map<std::string, MarcaDoEspaco> marcasLocaisDoEspaco(const std::vector<Conversation>& conversas) {
  std::map<std::string, MarcaDoEspaco> r;
  for (const auto& c : conversas) {
    r[chaveNoEspaco(c)] = MarcaDoEspaco{codigoCanonico(c.projeto, c.zu), c.updatedAt / 1000, c.zu, c.projeto};
  }
  return r;
}

bool aplicarMarcaDaConta(Conversation& conversa, const MarcaDoEspaco& marca) {
  const auto antes = std::make_tuple(conversa.projeto, conversa.zu, conversa.codigo);
  if ((!marca.pasta.empty() && conversa.projeto.empty()) ||
      (marca.pasta != conversa.projeto && conversa.updatedAt / 1000 < marca.em))
    conversa.projeto = marca.pasta;
  if (marca.zu) conversa.zu = true;
  conversa.codigo = codigoCanonico(conversa.projeto, conversa.zu);
  return std::make_tuple(conversa.projeto, conversa.zu, conversa.codigo) != antes;
}

bool projetosDoEspacoDiferem(const json& a, const json& b) { return assinaturas(a) != assinaturas(b); }

bool estruturaDoEspacoPrecisaSalvar(const EstruturaDoEspaco& l, const EstruturaDoEspaco& s) {
  return !(contidoEm(l.pastas, s.pastas) && mesmoMapa(l.pastasEm, s.pastasEm) &&
           mesmoMapa(l.pastasApagadas, s.pastasApagadas) && contidoEm(l.projetos, s.projetos) &&
           mesmoMapa(l.projetosEm, s.projetosEm) && mesmoMapa(l.projetosApagados, s.projetosApagados));
}

// ---- the family ----

struct EspacoDaConta::Internos {
  SincroniaCoalescida corredor;
};

EspacoDaConta::EspacoDaConta() : internos_(std::make_unique<Internos>()) {}
EspacoDaConta::~EspacoDaConta() = default;

base::Tarefa<void> EspacoDaConta::sincronizarEspaco() {
  auto passe = internos_->corredor.executar([this] { return _sincronizarEspacoUmaVez(); });
  co_await std::move(passe);
}

base::Tarefa<std::vector<Conversation>> EspacoDaConta::conversasParaSincronizarEspaco() {
  FiltroDeConversas filtro;
  filtro.conta = sincronizacaoDaConta(app()).contaDasConversas();
  auto lista = nucleo(app()).db.listConversations(filtro);
  auto r = co_await std::move(lista);
  co_return r;
}

base::Tarefa<void> EspacoDaConta::_sincronizarEspacoUmaVez() {
  try {
    auto run = _sincronizarEspacoSemGuarda();
    co_await std::move(run);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    g_debug("[espaco] nao sincronizei: %s", textoDaFalha(std::current_exception()).c_str());
  }
}

base::Tarefa<void> EspacoDaConta::_sincronizarEspacoSemGuarda() {
  auto& s = app();
  auto pedidoDoCliente = sincronizacaoDaConta(s).clienteDaConta();
  auto cliente = co_await std::move(pedidoDoCliente);
  if (!cliente) co_return;
  ZiVidu z = *cliente;
  auto leitura = z.espaco();
  const json servidor = co_await std::move(leitura);
  auto listagem = conversasParaSincronizarEspaco();
  auto conversas = co_await std::move(listagem);
  Store& st = nucleo(s).store;
  auto& registro = Projetos::instance();

  // Folders.
  std::set<std::string> pastasDoServidor;
  for (auto& p : campo::textos(servidor, "pastas"))
    if (!base::aparar(p).empty()) pastasDoServidor.insert(p);
  const Mapa pastasEmGuardado = st.pastasEm();
  const Mapa pastasApagadasGuardado = st.pastasApagadas();
  const Mapa pastasEmServidor = mapaDe(servidor, "pastas_em");
  const Mapa pastasApagadasServidor = mapaDe(servidor, "pastas_apagadas");
  const Mapa pastasEm = mesclarPeloMaior(pastasEmGuardado, pastasEmServidor);
  const Mapa pastasApagadas = mesclarPeloMaior(pastasApagadasGuardado, pastasApagadasServidor);
  const auto pastasGuardadas = st.pastas();
  std::set<std::string> pastas;
  auto juntar = [&](const std::string& p) {
    if (!base::aparar(p).empty() && !morta(p, pastasEm, pastasApagadas)) pastas.insert(p);
  };
  for (const auto& p : pastasGuardadas) juntar(p);
  for (const auto& p : pastasDoServidor) juntar(p);
  if (pastasEm != pastasEmGuardado) co_await st.setPastasEm(pastasEm);
  if (pastasApagadas != pastasApagadasGuardado) co_await st.setPastasApagadas(pastasApagadas);

  // Projects.
  const auto recentesAntes = registro.recentes;
  const auto& host = Projetos::esteAparelho();
  std::vector<Projeto> projetos;
  for (const auto& p : recentesAntes) projetos.push_back(carimbarDonoDeProjetoLocalLegado(host, pastaPresente(p), p));
  const json projetosDoServidor = projetosDoServidorEm(servidor);
  std::set<std::string> nomesDoServidor;
  for (const auto& p : projetosDoServidor) {
    auto n = base::aparar(campo::formaDeTexto(p, "nome"));
    if (!n.empty()) nomesDoServidor.insert(n);
  }
  const Mapa projetosEmGuardado = st.projetosEm();
  const Mapa projetosApagadosGuardado = st.projetosApagados();
  const Mapa projetosEmServidor = mapaDe(servidor, "projetos_em");
  const Mapa projetosApagadosServidor = mapaDe(servidor, "projetos_apagados");
  const Mapa projetosEm = mesclarPeloMaior(projetosEmGuardado, projetosEmServidor);
  const Mapa projetosApagados = mesclarPeloMaior(projetosApagadosGuardado, projetosApagadosServidor);
  std::erase_if(projetos, [&](const Projeto& p) { return morta(base::aparar(p.nome), projetosEm, projetosApagados); });
  mesclarProjetosDoServidor(projetos, projetosDoServidor, host,
                            {projetosEm, projetosApagados, projetosEmServidor, projetosEmGuardado});
  if (projetosEm != projetosEmGuardado) co_await st.setProjetosEm(projetosEm);
  if (projetosApagados != projetosApagadosGuardado) co_await st.setProjetosApagados(projetosApagados);

  // What changed.
  const std::set<std::string> guardadas(pastasGuardadas.begin(), pastasGuardadas.end());
  const bool pastasMudaram = !contidoEm(guardadas, pastas);
  const std::vector<std::string> pastasOrdenadas(pastas.begin(), pastas.end());
  if (pastasMudaram) co_await st.setPastas(pastasOrdenadas);
  const json projetosEmSync = emFormaDeSync(projetos);
  const bool projetosMudaramAqui = projetosDoEspacoDiferem(projetosEmSync, emFormaDeSync(recentesAntes));
  if (projetosMudaramAqui) co_await registro.substituirRecentes(projetos);
  const bool projetosDiferemDoServidor = projetosDoEspacoDiferem(projetosEmSync, projetosDoServidor);
  const EstruturaDoEspaco local{pastas, pastasEm, pastasApagadas, nomesDe(projetos), projetosEm, projetosApagados};
  const EstruturaDoEspaco doServidor{pastasDoServidor,   pastasEmServidor,   pastasApagadasServidor,
                                     nomesDoServidor,    projetosEmServidor, projetosApagadosServidor};
  const bool estruturaMudou = pastasMudaram || projetosMudaramAqui || projetosDiferemDoServidor ||
                              estruturaDoEspacoPrecisaSalvar(local, doServidor);

  // Conversation marks.
  std::map<std::string, MarcaDoEspaco> marcas = marcasDoServidorEm(servidor);
  bool marcaMudou = mesclarMarcasLocais(marcas, conversas);
  for (auto& c : conversas) {
    auto it = marcas.find(chaveNoEspaco(c));
    if (it == marcas.end() || !aplicarMarcaDaConta(c, it->second)) continue;
    co_await nucleo(s).db.upsertConversation(c);
    auto acerto = motorDeTurnos(s)._acertarMotorDe(c, c.codigo);
    co_await std::move(acerto);
    marcaMudou = true;
  }
  projetosDasConversas(s).projetosDoEspaco.clear();
  projetosDasConversas(s).nomesDoEspaco.clear();
  conversasZuDoEspaco.clear();
  for (const auto& [chave, m] : marcas) {
    if (!m.pasta.empty()) {
      projetosDasConversas(s).projetosDoEspaco[chave] = m.pasta;
      projetosDasConversas(s).nomesDoEspaco.insert(m.pasta);
    }
    if (m.zu) conversasZuDoEspaco.insert(chave);
  }

  // Folder order.
  const auto ordemDoServidor = campo::textos(servidor, "ordem_pastas");
  const std::int64_t ordemEmServidor = campo::inteiro(servidor, "ordem_pastas_em").value_or(0);
  const std::int64_t ordemEmLocal = st.ordemPastasEm();
  bool ordemMudou = false;
  if (ordemEmLocal < ordemEmServidor) {
    auto juntadas = [](const std::vector<std::string>& l) {
      std::string r;
      for (const auto& x : l) r += x + '\0';
      return r;
    };
    if (juntadas(ordemDoServidor) != juntadas(st.ordemPastas())) {
      co_await st.setOrdemPastas(ordemDoServidor);
      co_await st.setOrdemPastasEm(ordemEmServidor);
      ordemMudou = true;
    }
  }

  // Writing back.
  if (estruturaMudou || marcaMudou || ordemMudou || campo::inteiro(servidor, "revisao").value_or(0) <= 0) {
    ZiVidu::EspacoParaSalvar e;
    e.pastas = pastasOrdenadas;
    for (const auto& p : projetosEmSync) e.projetos.push_back(p.dump());
    if (!conversas.empty()) {
      json chats = json::object();
      for (const auto& [chave, m] : marcas) chats[chave] = marcaEmJson(m);
      e.chats = chats.dump();
    }
    if (ordemEmLocal != 0) {
      e.ordemPastas = st.ordemPastas();
      // The order goes with the time it now carries here.
      e.ordemPastasEm = st.ordemPastasEm();
    }
    e.pastasEm = pastasEm;
    e.pastasApagadas = pastasApagadas;
    e.projetosEm = projetosEm;
    e.projetosApagados = projetosApagados;
    auto envio = z.salvarEspaco(std::move(e));
    co_await std::move(envio);
  }

  if (marcaMudou) co_await listaDeConversas(s).refreshConversations();
  if (estruturaMudou || ordemMudou) {
    listaDeConversas(s)._recalcularLista();
    nucleo(s).notifyListeners();
  }
}

} // namespace zerezi
