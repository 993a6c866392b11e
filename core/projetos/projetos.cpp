#include "core/projetos/projetos.hpp"

#include <algorithm>
#include <stdexcept>

#include <glib.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projeto_daqui.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

std::string sha256(const std::string& texto) { return Store::hash(texto); }

std::string minusculas(const std::string& texto) {
  gchar* m = g_utf8_strdown(texto.c_str(), static_cast<gssize>(texto.size()));
  std::string r = m ? m : "";
  g_free(m);
  return r;
}

const char* nomeDoLugar(OndeMora o) {
  switch (o) {
  case OndeMora::ssh: return "ssh";
  case OndeMora::rede: return "rede";
  case OndeMora::local: break;
  }
  return "local";
}

constexpr char kNul = '\0';

} // namespace

// ---- Projeto ----

namespace {

// The fields both stored forms share.
Projeto camposComuns(const nlohmann::json& mapa) {
  Projeto p;
  p.nome = base::campo::formaDeTexto(mapa, "nome");
  p.caminho = base::campo::formaDeTexto(mapa, "caminho");
  p.host = base::campo::formaDeTexto(mapa, "host");
  p.usuario = base::campo::formaDeTexto(mapa, "usuario");
  p.dono = base::campo::formaDeTexto(mapa, "dono");
  p.apelido = base::campo::formaDeTexto(mapa, "apelido");
  const auto onde = base::campo::formaDeTexto(mapa, "onde");
  p.onde = onde == "ssh" ? OndeMora::ssh : onde == "rede" ? OndeMora::rede : OndeMora::local;
  if (auto it = mapa.find("pasta_estado"); it != mapa.end()) p.pastaEstado = EstadoDaPasta::fromJson(*it);
  return p;
}

// A real port is truncated toward zero; a number that names no port is none, so it never wraps into a
// port nobody chose.
std::optional<int> portaDoNumero(const nlohmann::json& v) {
  const auto n = base::campo::comoInteiro(v);
  return n && *n >= 1 && *n <= 65535 ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
}

} // namespace

Projeto Projeto::fromJson(const nlohmann::json& mapa) {
  Projeto p = camposComuns(mapa);
  p.chave = base::campo::formaDeTexto(mapa, "chave");
  p.ficha = base::campo::formaDeTexto(mapa, "ficha");
  if (auto it = mapa.find("porta"); it != mapa.end() && !it->is_null()) {
    if (!it->is_number()) (void)it->get<std::int64_t>(); // raises type_error
    const auto porta = portaDoNumero(*it);
    if (!porta) throw std::out_of_range("Porta fora do intervalo 1-65535: " + it->dump());
    p.porta = *porta;
  }
  return p;
}

nlohmann::json Projeto::toJson() const {
  nlohmann::json j = {{"nome", nome},         {"caminho", caminho}, {"onde", nomeDoLugar(onde)},
                      {"host", host},         {"usuario", usuario}, {"porta", porta}};
  if (!dono.empty()) j["dono"] = dono;
  if (!chave.empty()) j["chave"] = chave;
  if (!ficha.empty()) j["ficha"] = ficha;
  if (auto a = base::aparar(apelido); !a.empty()) j["apelido"] = a;
  if (onde == OndeMora::local && pastaEstado) j["pasta_estado"] = pastaEstado->toJson();
  return j;
}

Projeto Projeto::fromSyncJson(const nlohmann::json& mapa) {
  Projeto p = camposComuns(mapa);
  // Another device wrote it: a damaged port must not stop the whole workspace.
  if (auto it = mapa.find("porta"); it != mapa.end() && it->is_number())
    if (const auto porta = portaDoNumero(*it)) p.porta = *porta;
  return p;
}

nlohmann::json Projeto::toSyncJson() const {
  nlohmann::json j = {{"nome", nome},         {"caminho", caminho}, {"onde", nomeDoLugar(onde)},
                      {"host", host},         {"usuario", usuario}, {"porta", porta}};
  if (!dono.empty()) j["dono"] = dono;
  if (auto a = base::aparar(apelido); !a.empty()) j["apelido"] = a;
  if (onde == OndeMora::local && !base::aparar(dono).empty() && pastaEstado) j["pasta_estado"] = pastaEstado->toJson();
  if (onde == OndeMora::ssh) j["credencial_ref"] = referenciaCofreSsh();
  return j;
}

bool caminhoCompativelComPlataforma(const std::string& caminho) {
  const auto c = base::aparar(caminho);
  if (c.empty()) return true;
  const bool unidade = c.size() >= 2 && c[1] == ':' && g_ascii_isalpha(c[0]);
  return !unidade && c.rfind("\\\\", 0) != 0;
}

Projeto carimbarDonoDeProjetoLocalLegado(const std::string& esteAparelho, bool pastaPresente, Projeto projeto) {
  const auto host = base::aparar(esteAparelho);
  if (projeto.onde != OndeMora::local || !base::aparar(projeto.dono).empty() || !pastaPresente || host.empty() ||
      !caminhoCompativelComPlataforma(projeto.caminho))
    return projeto;
  projeto.dono = host;
  return projeto;
}

std::string Projeto::identidadeEstavel() const {
  std::string t;
  switch (onde) {
  case OndeMora::ssh:
    t = std::string("ssh") + kNul + minusculas(base::aparar(usuario)) + kNul + minusculas(base::aparar(host)) + kNul +
        std::to_string(porta) + kNul + base::aparar(caminho);
    break;
  case OndeMora::rede:
    t = std::string("rede") + kNul + base::aparar(dono) + kNul + base::aparar(caminho);
    break;
  case OndeMora::local:
    t = std::string("local") + kNul + base::aparar(dono) + kNul + base::aparar(caminho);
    break;
  }
  return sha256(t);
}

std::string Projeto::identidadeNoCatalogo() const {
  const auto u = base::aparar(usuario);
  if (onde == OndeMora::ssh && u != minusculas(u)) return sha256(identidadeEstavel() + kNul + u);
  return identidadeEstavel();
}

std::string Projeto::nomeVisivel() const {
  auto a = base::aparar(apelido);
  return a.empty() ? nome : a;
}

std::string Projeto::rotulo() const {
  if (onde == OndeMora::ssh) return nomeVisivel() + " — " + usuario + "@" + host;
  return nomeVisivel();
}

std::string Projeto::hostRotulo() const {
  if (hospedadoNaNuvem()) return "Nuvem";
  if (!dono.empty()) return dono;
  return "Este aparelho";
}

// ---- Projetos ----

Projetos& Projetos::instance() {
  static Projetos p;
  // The permissions sit below the projects and read the open one through this.
  static const bool ligado = [] {
    Permissoes::projetoAberto = [] {
      const auto& atual = Projetos::instance().atual;
      return atual ? atual->identidadeNoCatalogo() : std::string();
    };
    return true;
  }();
  (void)ligado;
  return p;
}

void Projetos::usar(Store& s) {
  store_.usar(s);
  // Work begun over the old store drops its results.
  ++geracao;
  if (conferidor) conferidor->clear();
  conferenciaEmCurso.reset();
  recentes.clear();
  conhecidos.clear();
  atual.reset();
}

Store& Projetos::store() const { return *store_; }

const std::string& Projetos::esteAparelho() {
  static const std::string nome = g_get_host_name();
  return nome;
}

std::vector<const Projeto*> Projetos::candidatos() const {
  std::vector<const Projeto*> r;
  if (atual && !portao.naCercaDaDazudir()) r.push_back(&*atual);
  for (const auto& p : recentes) r.push_back(&p);
  for (const auto& [n, p] : conhecidos) r.push_back(&p);
  return r;
}

void Projetos::lembrar(const Projeto& projeto) {
  if (base::aparar(projeto.nome).empty()) return;
  for (auto& [n, p] : conhecidos) {
    if (n == projeto.nome) {
      p = projeto;
      return;
    }
  }
  conhecidos.emplace_back(projeto.nome, projeto);
  if (conhecidos.size() > kMaxConhecidos) conhecidos.erase(conhecidos.begin());
}

void Projetos::paraAFrente(const Projeto& projeto) {
  const auto id = projeto.identidadeNoCatalogo();
  std::erase_if(recentes, [&](const Projeto& p) { return p.identidadeNoCatalogo() == id; });
  recentes.insert(recentes.begin(), projeto);
  if (recentes.size() > kMaxRecentes) recentes.resize(kMaxRecentes);
}

// A registration always comes after a recorded deletion of the same name.
base::Tarefa<void> Projetos::marcarRegistro(std::string nome) {
  auto& s = store();
  const std::int64_t agora = g_get_real_time() / 1000000;
  const auto apagados = s.projetosApagados();
  std::int64_t apagado = 0;
  if (auto it = apagados.find(nome); it != apagados.end()) apagado = it->second;
  auto em = s.projetosEm();
  em[nome] = apagado < agora ? agora : apagado + 1;
  co_await s.setProjetosEm(em);
}

namespace {

// LAN tokens live in the secret store, one entry per place.
std::string chaveDaFicha(const Projeto& p) { return "ficha_rede_" + p.identidadeEstavel(); }

nlohmann::json semFicha(const Projeto& p) {
  auto j = p.toJson();
  j.erase("ficha");
  return j;
}

} // namespace

base::Tarefa<void> Projetos::guardarFichas() {
  std::vector<std::pair<std::string, std::string>> fichas;
  auto juntar = [&](const Projeto& p) {
    if (p.onde == OndeMora::rede && !p.ficha.empty()) fichas.emplace_back(chaveDaFicha(p), p.ficha);
  };
  if (atual) juntar(*atual);
  for (const auto& p : recentes) juntar(p);
  for (const auto& [n, p] : conhecidos) juntar(p);
  for (auto& [chave, ficha] : fichas) co_await store().gravarSegredo(chave, ficha);
}

base::Tarefa<void> Projetos::devolverFichas() {
  std::vector<Projeto*> semElas;
  if (atual) semElas.push_back(&*atual);
  for (auto& p : recentes) semElas.push_back(&p);
  for (auto& [n, p] : conhecidos) semElas.push_back(&p);
  std::erase_if(semElas, [](const Projeto* p) { return p->onde != OndeMora::rede || !p->ficha.empty(); });
  std::vector<std::string> chaves;
  for (const Projeto* p : semElas) chaves.push_back(chaveDaFicha(*p));
  const int antes = geracao;
  std::vector<std::pair<std::string, std::string>> lidas;
  for (const auto& chave : chaves) {
    auto ficha = co_await store().lerSegredo(chave);
    if (ficha) lidas.emplace_back(chave, *ficha);
  }
  // The lists may have changed while the store answered.
  if (geracao != antes) co_return;
  auto devolver = [&](Projeto& p) {
    if (p.onde != OndeMora::rede || !p.ficha.empty()) return;
    const auto chave = chaveDaFicha(p);
    for (const auto& [k, f] : lidas)
      if (k == chave) p.ficha = f;
  };
  if (atual) devolver(*atual);
  for (auto& p : recentes) devolver(p);
  for (auto& [n, p] : conhecidos) devolver(p);
}

base::Tarefa<void> Projetos::gravar() {
  nlohmann::json j = nlohmann::json::object();
  j["atual"] = atual ? semFicha(*atual) : nlohmann::json(nullptr);
  auto r = nlohmann::json::array();
  for (std::size_t i = 0; i < recentes.size() && i < kMaxRecentes; ++i) r.push_back(semFicha(recentes[i]));
  j["recentes"] = std::move(r);
  auto c = nlohmann::json::array();
  for (const auto& [n, p] : conhecidos) c.push_back(semFicha(p));
  j["conhecidos"] = std::move(c);
  if (store().pronto()) co_await guardarFichas();
  // Before the settings open (tests, a start that failed) there is nowhere to keep it.
  if (store().pronto()) co_await store().setProjetos(j.dump());
  notifyListeners();
}

base::Tarefa<void> Projetos::carregar() {
  if (!store().pronto()) co_return;
  auto texto = store().projetos();
  if (!texto) co_return;
  try {
    auto j = nlohmann::json::parse(*texto);
    if (!j.is_object()) throw std::runtime_error("projetos");
    std::vector<Projeto> lidos;
    if (auto it = j.find("recentes"); it != j.end() && !it->is_null()) {
      for (const auto& e : *it) {
        if (!e.is_object()) throw std::runtime_error("projetos");
        lidos.push_back(Projeto::fromJson(e));
      }
    }
    if (auto it = j.find("conhecidos"); it != j.end() && it->is_array()) {
      for (const auto& e : *it) {
        if (!e.is_object()) continue;
        auto p = Projeto::fromJson(e);
        if (!base::aparar(p.nome).empty()) lembrar(p);
      }
    }
    for (const auto& p : lidos) lembrar(p);
    recentes = std::move(lidos);
    if (auto it = j.find("atual"); it != j.end() && it->is_object()) atual = Projeto::fromJson(*it);
  } catch (const std::exception&) {
    // A damaged registry starts with nothing recent; what was known stays.
    LogLocal::instance().registrarFalha("projetos_registro_ilegivel");
    recentes.clear();
    atual.reset();
  }
  try {
    co_await devolverFichas();
  } catch (const std::exception&) {
    // Without the secret store a LAN folder asks to be paired again.
    LogLocal::instance().registrarFalha("projetos_fichas_ilegiveis");
  }
}

base::Tarefa<void> Projetos::fechar() {
  atual.reset();
  co_await gravar();
}

std::optional<Projeto> Projetos::porNome(const std::string& nome) const {
  const auto n = base::aparar(nome);
  if (n.empty()) return std::nullopt;
  if (atual && atual->nome == n && !portao.naCercaDaDazudir()) return atual;
  for (const auto& p : recentes)
    if (p.nome == n) return p;
  for (const auto& [k, p] : conhecidos)
    if (k == n) return p;
  return std::nullopt;
}

std::vector<Projeto> Projetos::comNome(const std::string& nome) const {
  const auto n = base::aparar(nome);
  std::vector<Projeto> r;
  for (const Projeto* p : candidatos()) {
    if (p->nome != n) continue;
    const auto id = p->identidadeNoCatalogo();
    auto igual = std::find_if(r.begin(), r.end(), [&](const Projeto& q) { return q.identidadeNoCatalogo() == id; });
    if (igual != r.end()) {
      *igual = *p;
    } else {
      r.push_back(*p);
    }
  }
  return r;
}

std::string Projetos::nomeDisponivel(const std::string& nome) const {
  if (comNome(nome).empty()) return nome;
  for (int i = 2;; ++i) {
    auto candidato = nome + " (" + std::to_string(i) + ")";
    if (comNome(candidato).empty()) return candidato;
  }
}

std::string Projetos::nomeParaNovo(const Projeto& projeto) const {
  const auto id = projeto.identidadeNoCatalogo();
  for (const Projeto* p : candidatos())
    if (p->identidadeNoCatalogo() == id && !base::aparar(p->nome).empty()) return p->nome;
  return nomeDisponivel(projeto.nome);
}

std::optional<Projeto> Projetos::porConexaoSsh(const std::string& host, const std::string& apelido, int porta,
                                               const std::string& usuario) const {
  const auto h = minusculas(base::aparar(host));
  std::optional<Projeto> primeiro;
  for (const Projeto* p : candidatos()) {
    if (p->onde != OndeMora::ssh || minusculas(base::aparar(p->host)) != h || p->usuario != usuario ||
        p->porta != porta)
      continue;
    if (p->nome == apelido) return *p;
    if (!primeiro) primeiro = *p;
  }
  return primeiro;
}

bool Projetos::referenciaSshAmbigua(const Projeto& projeto) const {
  const auto ref = projeto.referenciaCofreSsh();
  const auto id = projeto.identidadeNoCatalogo();
  for (const Projeto* p : candidatos()) {
    if (p->onde == OndeMora::ssh && p->referenciaCofreSsh() == ref && p->identidadeNoCatalogo() != id) return true;
  }
  return false;
}

base::Tarefa<void> Projetos::abrir(Projeto projeto) {
  if (projeto.onde == OndeMora::local && base::aparar(projeto.dono).empty()) projeto.dono = esteAparelho();
  atual = projeto;
  co_await marcarRegistro(projeto.nome);
  paraAFrente(projeto);
  lembrar(projeto);
  co_await gravar();
  if (aoMudarEspaco) aoMudarEspaco();
  if (aoAbrirProjeto) aoAbrirProjeto(projeto.nome);
}

base::Tarefa<void> Projetos::registrarSemAbrir(Projeto projeto) {
  auto& s = store();
  const auto conta = s.contaLocal();
  co_await marcarRegistro(projeto.nome);
  if (s.contaLocal() != conta) co_return;
  paraAFrente(projeto);
  lembrar(projeto);
  co_await gravar();
  if (s.contaLocal() == conta && aoMudarEspaco) aoMudarEspaco();
}

base::Tarefa<void> Projetos::substituirRecentes(std::vector<Projeto> lista) {
  for (const auto& p : lista) lembrar(p);
  if (lista.size() > kMaxRecentes) lista.resize(kMaxRecentes);
  recentes = std::move(lista);
  co_await gravar();
}

base::Tarefa<void> Projetos::esquecer(Projeto projeto) {
  const auto id = projeto.identidadeNoCatalogo();
  std::erase_if(conhecidos, [&](const auto& e) { return e.second.identidadeNoCatalogo() == id; });
  if (atual && atual->identidadeNoCatalogo() == id) atual.reset();
  std::erase_if(recentes, [&](const Projeto& p) { return p.identidadeNoCatalogo() == id; });
  co_await gravar();
  if (aoMudarEspaco) aoMudarEspaco();
}

base::Tarefa<void> Projetos::esquecerTudo() {
  ++geracao;
  if (conferidor) conferidor->clear();
  conferenciaEmCurso.reset();
  atual.reset();
  recentes.clear();
  conhecidos.clear();
  co_await gravar();
  if (aoMudarEspaco) aoMudarEspaco();
}

base::Tarefa<void> Projetos::irPara(std::string nome) {
  const std::string agora = atual ? atual->nome : std::string();
  if (agora == nome) co_return;
  if (nome.empty()) {
    atual.reset();
  } else {
    std::optional<Projeto> achado;
    for (const auto& p : recentes) {
      if (p.nome == nome) {
        achado = p;
        break;
      }
    }
    if (!achado) {
      for (const auto& [k, p] : conhecidos) {
        if (k == nome) {
          achado = p;
          break;
        }
      }
    }
    atual = std::move(achado);
  }
  co_await gravar();
}

std::optional<Projeto> Projetos::porNomeUnico(const std::string& nome) const {
  auto lista = comNome(nome);
  if (lista.size() != 1) return std::nullopt;
  return std::move(lista.front());
}

std::optional<Projeto> Projetos::porIdentidade(const std::string& identidade) const {
  std::string id = base::aparar(identidade);
  if (id.rfind("project:", 0) == 0) id.erase(0, 8);
  if (id.empty()) return std::nullopt;
  std::vector<const Projeto*> todos;
  for (const auto& p : recentes) todos.push_back(&p);
  for (const auto& [n, p] : conhecidos) todos.push_back(&p);
  if (atual && !portao.naCercaDaDazudir()) todos.push_back(&*atual);
  std::vector<std::pair<std::string, Projeto>> grupos;
  for (const Projeto* p : todos) {
    if (p->identidadeEstavel() != id && p->nome != id) continue;
    const auto grupo = p->identidadeNoCatalogo();
    auto it = std::find_if(grupos.begin(), grupos.end(), [&](const auto& g) { return g.first == grupo; });
    if (it != grupos.end()) {
      it->second = *p;
    } else {
      grupos.emplace_back(grupo, *p);
    }
  }
  if (grupos.size() != 1) return std::nullopt;
  return std::move(grupos.front().second);
}

bool Projetos::daquiMesmo(const Projeto& projeto) const { return zerezi::daquiMesmo(projeto); }

Projeto Projetos::normalizarDonoLocalLegado(const Projeto& projeto) const {
  const bool presente = projeto.pastaEstado && !projeto.pastaEstado->ausenteDesde;
  return carimbarDonoDeProjetoLocalLegado(esteAparelho(), presente, projeto);
}

base::Tarefa<void> Projetos::renomearConexao(Projeto projeto, std::string apelido) {
  const auto novo = base::aparar(apelido);
  if (g_utf8_strlen(novo.c_str(), -1) > 60) throw std::invalid_argument(t("Apelido muito longo (máximo 60 caracteres)."));
  // The stable identity, so every letter case of an SSH user gets the nickname.
  const auto id = projeto.identidadeEstavel();
  bool achou = false;
  for (auto& p : recentes) {
    if (p.identidadeEstavel() != id) continue;
    p.apelido = novo;
    achou = true;
  }
  for (auto& [n, p] : conhecidos) {
    if (p.identidadeEstavel() != id) continue;
    p.apelido = novo;
    achou = true;
  }
  if (atual && !portao.naCercaDaDazudir() && atual->identidadeEstavel() == id) {
    atual->apelido = novo;
  } else if (!achou) {
    throw std::invalid_argument(t("Não achei essa conexão para renomear."));
  }
  co_await gravar();
}

base::Tarefa<void> Projetos::localizarPasta(Projeto projeto, std::string novoCaminho, std::function<bool()> aindaVale) {
  if (projeto.onde != OndeMora::local || !daquiMesmo(projeto)) co_return;
  auto& s = store();
  const auto conta = s.contaLocal();
  auto teste = base::emTrabalhador([novoCaminho] {
    std::error_code ec;
    return std::filesystem::is_directory(novoCaminho, ec);
  });
  const bool pasta = co_await teste;
  if (!pasta) co_return;
  const auto registrado = porIdentidade(projeto.identidadeEstavel());
  if (s.contaLocal() != conta || !registrado || (aindaVale && !aindaVale())) co_return;

  const std::int64_t agora = g_get_real_time() / 1000000;
  auto em = s.projetosEm();
  auto it = em.find(projeto.nome);
  em[projeto.nome] = it != em.end() && it->second >= agora ? it->second + 1 : agora;
  co_await s.setProjetosEm(em);
  if (s.contaLocal() != conta || (aindaVale && !aindaVale())) co_return;

  Projeto copia = *registrado;
  copia.caminho = novoCaminho;
  copia.dono = esteAparelho();
  copia.pastaEstado = EstadoDaPasta{g_get_real_time() / 1000, std::nullopt};
  const auto id = projeto.identidadeNoCatalogo();
  for (auto& p : recentes)
    if (p.identidadeNoCatalogo() == id) p = copia;
  for (auto& [n, p] : conhecidos)
    if (p.identidadeNoCatalogo() == id) p = copia;
  if (atual && atual->identidadeNoCatalogo() == id) atual = copia;
  co_await gravar();
  if (aoMudarEspaco) aoMudarEspaco();
}

} // namespace zerezi
