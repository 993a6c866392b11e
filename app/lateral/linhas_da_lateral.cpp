#include "app/lateral/linhas_da_lateral.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "base/texto.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi::lateral {

bool grupoEhPasta(const std::string& chave) { return chave.size() > 2 && chave.starts_with("p:"); }

int tipoDaConversaNaLista(const std::string& projeto, const std::set<std::string>& remotos) {
  if (projeto.empty()) return kAbaChats;
  return remotos.count(projeto) ? kAbaRemoto : kAbaLocal;
}

int tipoDeAbaParaContexto(bool mudou, std::optional<int> tipoDaConversa, const std::vector<int>& tipos, int atual) {
  if (tipos.empty()) return 0;
  auto tem = [&](int t) { return std::find(tipos.begin(), tipos.end(), t) != tipos.end(); };
  if (mudou && tipoDaConversa && tem(*tipoDaConversa)) return *tipoDaConversa;
  if (tem(atual)) return atual;
  return tipos.front();
}

std::int64_t quantidadeDeFixadasNaAba(const std::vector<Conversation>& pagina, int tipo,
                                      const std::set<std::string>& remotos) {
  std::int64_t n = 0;
  for (const auto& c : pagina)
    if (c.pinned && (tipo < 0 || tipoDaConversaNaLista(c.projeto, remotos) == tipo)) ++n;
  return n;
}

std::vector<OpcaoDeOrganizacao> opcoesDeOrganizacaoDaLista() {
  return {{"Chats e pastas", "direta"}, {"Abas Chats/Local/Remoto", "abas"}};
}

AbasCalculadas calcularAbas(const std::vector<std::string>& pastasChat, const std::vector<Projeto>& recentes,
                            const std::map<std::string, std::int64_t>& contagemPorPasta, std::int64_t soltas) {
  AbasCalculadas r;
  std::set<std::string> vistos;
  auto juntar = [&](const std::string& nome) {
    if (vistos.insert(nome).second) r.locais.push_back(nome);
  };
  for (const auto& n : pastasChat) juntar(n);
  for (const auto& p : recentes)
    if (p.onde != OndeMora::ssh) juntar(p.nome);
  for (const auto& [nome, _] : contagemPorPasta)
    if (!nome.empty()) juntar(nome);
  for (const auto& p : recentes)
    if (p.onde == OndeMora::ssh) r.remotos.insert(p.nome);
  std::erase_if(r.locais, [&](const std::string& n) { return r.remotos.count(n) > 0; });

  auto soma = [&](const auto& nomes) {
    std::int64_t total = 0;
    for (const auto& n : nomes)
      if (auto it = contagemPorPasta.find(n); it != contagemPorPasta.end()) total += it->second;
    return total;
  };
  r.abas = {{"Chats", kAbaChats, soltas}, {"Local", kAbaLocal, soma(r.locais)}, {"Remoto", kAbaRemoto, soma(r.remotos)}};
  return r;
}

int tipoDoGrupo(const std::string& chave, const std::vector<Projeto>& recentes) {
  if (!grupoEhPasta(chave)) return kAbaChats;
  const std::string nome = chave.substr(2);
  for (const auto& p : recentes)
    if (p.nome == nome) return p.onde == OndeMora::ssh ? kAbaRemoto : kAbaLocal;
  return kAbaLocal;
}

namespace {

// The walk over the grouped list; one instance per computation.
class Construtor {
public:
  explicit Construtor(const EntradasDasLinhas& e) : e_(e) {}

  std::vector<ItemDaLateral> montar(const std::vector<LinhaDaLista>& grupos) {
    for (const auto& item : grupos) {
      if (const auto* linha = std::get_if<LinhaDeConversa>(&item)) {
        conversa(*linha);
      } else if (const auto* cab = std::get_if<CabecalhoDeGrupo>(&item)) {
        cabecalho(*cab);
      }
    }
    fecharPasta();
    if (e_.mostrarArquivados && e_.quantosArquivados > 0) {
      m_.push_back(CabecalhoDosArquivados{e_.quantosArquivados});
      for (auto& i : a_) m_.push_back(std::move(i));
    }
    return std::move(m_);
  }

private:
  std::vector<ItemDaLateral>& alvo() { return paraArquivados_ ? a_ : m_; }

  int limite() const {
    auto it = e_.limites.find(k_);
    return it == e_.limites.end() ? kLimiteDoGrupo : it->second;
  }

  void conversa(const LinhaDeConversa& linha) {
    if (q_) return;
    if (e_.tipo >= 0 && e_.tipoDaConversa(linha.conversa) != e_.tipo) return;
    if (k_.empty()) {
      alvo().push_back(linha);
    } else if (s_ < limite()) {
      alvo().push_back(linha);
      ++s_;
    } else {
      ++h_;
    }
  }

  void cabecalho(const CabecalhoDeGrupo& g) {
    fecharPasta();
    paraArquivados_ = false;
    const std::string& chave = g.chave;
    if (chave == "fixadas") {
      if (e_.fixadasNaAba > 0) {
        k_ = chave;
        f_ = true;
        CabecalhoDeGrupo copia = g;
        if (e_.comAbas) copia.quantidade = e_.fixadasNaAba;
        m_.push_back(copia);
      } else {
        k_.clear();
      }
      q_ = false;
      return;
    }
    if (grupoEhPasta(chave) && e_.guardada && e_.guardada(chave.substr(2))) {
      if (!e_.mostrarArquivados || e_.arquivadosRecolhidos) {
        k_.clear();
        q_ = true;
        return;
      }
      paraArquivados_ = true;
    }
    if (chave == "p:") {
      if (!e_.comAbas) alvo().push_back(InicioDosChats{});
      k_.clear();
    } else if (!e_.comAbas || (e_.tipoDoGrupo && e_.tipoDoGrupo(chave) == e_.tipo)) {
      k_ = chave;
      t_ = g.quantidade;
      alvo().push_back(g);
    } else {
      k_.clear();
    }
    q_ = false;
  }

  void fecharPasta() {
    const std::int64_t resto = grupoEhPasta(k_) ? std::clamp<std::int64_t>(t_ - s_, 0, 9999) : 0;
    const std::int64_t deixados = std::max<std::int64_t>(h_, resto);
    if (deixados > 0 && !(e_.recolhido && e_.recolhido(k_))) alvo().push_back(MaisDaPasta{k_, deixados});
    if (k_ == "fixadas" && f_) alvo().push_back(FimDasFixadas{});
    f_ = false;
    s_ = h_ = t_ = 0;
  }

  const EntradasDasLinhas& e_;
  std::vector<ItemDaLateral> m_, a_;
  bool paraArquivados_ = false;
  std::string k_;
  std::int64_t s_ = 0, h_ = 0, t_ = 0;
  bool f_ = false, q_ = false;
};

} // namespace

std::vector<ItemDaLateral> calcularLinhasParaMostrar(const std::vector<LinhaDaLista>& grupos,
                                                     const EntradasDasLinhas& e) {
  return Construtor(e).montar(grupos);
}

std::int64_t contarConversasDoTipo(const std::vector<LinhaDaLista>& grupos, int tipo,
                                   const std::function<int(const Conversation&)>& tipoDaConversa) {
  std::int64_t n = 0;
  for (const auto& item : grupos)
    if (const auto* l = std::get_if<LinhaDeConversa>(&item))
      if (tipo < 0 || tipoDaConversa(l->conversa) == tipo) ++n;
  return n;
}

std::string quando(std::int64_t ms, std::int64_t agoraMs) {
  const std::int64_t d = agoraMs - ms;
  if (d < 60'000) return "agora";
  if (d < 3'600'000) return std::to_string(d / 60'000) + " min";
  if (d < 86'400'000) return std::to_string(d / 3'600'000) + " h";
  if (d < 7 * 86'400'000LL) return std::to_string(d / 86'400'000) + " d";
  const std::time_t s = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  localtime_r(&s, &tm);
  char b[16];
  std::snprintf(b, sizeof b, "%02d/%02d", tm.tm_mday, tm.tm_mon + 1);
  return b;
}

std::optional<std::vector<std::string>> ordemAposArrastar(const std::vector<LinhaDaLista>& grupos,
                                                          const std::string& arrastada, const std::string& alvo) {
  if (arrastada == alvo) return std::nullopt;
  std::vector<std::string> nomes;
  for (const auto& item : grupos)
    if (const auto* g = std::get_if<CabecalhoDeGrupo>(&item))
      if (grupoEhPasta(g->chave)) nomes.push_back(g->chave.substr(2));
  std::erase(nomes, arrastada);
  auto onde = std::find(nomes.begin(), nomes.end(), alvo);
  nomes.insert(onde, arrastada);
  return nomes;
}

std::int64_t contarArquivados(const std::vector<Projeto>& recentes,
                              const std::map<std::string, std::int64_t>& contagemPorPasta,
                              const std::function<bool(const Projeto&)>& arquivado,
                              const std::function<bool(const std::string&)>& removido) {
  std::set<std::string> nomes;
  for (const auto& p : recentes)
    if (arquivado(p)) nomes.insert(p.nome);
  for (const auto& [nome, _] : contagemPorPasta)
    if (!nome.empty() && removido(nome)) nomes.insert(nome);
  return static_cast<std::int64_t>(nomes.size());
}

} // namespace zerezi::lateral

namespace zerezi::lateral {

MarcaDaEsquerda marcaDaEsquerda(const SinaisDaLinha& s) {
  if (s.statusAtivo) return MarcaDaEsquerda::status;
  if (s.modoZu) return MarcaDaEsquerda::zu;
  if (s.codigo) return MarcaDaEsquerda::codigo;
  if (s.comMcp) return MarcaDaEsquerda::mcp;
  if (s.remota) return MarcaDaEsquerda::remota;
  if (s.soNesteAparelho) return MarcaDaEsquerda::soNesteAparelho;
  return MarcaDaEsquerda::conversa;
}

const char* nomeDaMarca(MarcaDaEsquerda m) {
  switch (m) {
  case MarcaDaEsquerda::status: return "status";
  case MarcaDaEsquerda::zu: return "zu";
  case MarcaDaEsquerda::codigo: return "codigo";
  case MarcaDaEsquerda::mcp: return "mcp";
  case MarcaDaEsquerda::remota: return "remota";
  case MarcaDaEsquerda::soNesteAparelho: return "so-neste-aparelho";
  case MarcaDaEsquerda::conversa: return "conversa";
  }
  return "conversa";
}

std::vector<ItemDaLateral> mesclarSalasNaLateral(std::vector<ItemDaLateral> linhas,
                                                 const std::vector<ConversaDaCaixa>& salas,
                                                 const std::function<std::int64_t(const Conversation&)>& atividadeDe) {
  RegrasDaMescla<ItemDaLateral> r;
  r.solta = [](const ItemDaLateral& i) {
    const auto* l = std::get_if<LinhaDeConversa>(&i);
    return l && !l->conversa.pinned && l->conversa.projeto.empty();
  };
  r.atividadeDe = [&](const ItemDaLateral& i) { return atividadeDe(std::get<LinhaDeConversa>(i).conversa); };
  r.inicioDosChats = [](const ItemDaLateral& i) { return std::holds_alternative<InicioDosChats>(i); };
  r.linhaDaSala = [](const ConversaDaCaixa& c) { return ItemDaLateral(LinhaDeSalaCompartilhada{c}); };
  return mesclarCompartilhadas(std::move(linhas), salas, r);
}

std::vector<ConversaDaCaixa> salasDaBusca(std::vector<ConversaDaCaixa> salas, const std::string& busca) {
  const std::string termo = base::minusculas(busca);
  if (termo.empty()) return salas;
  std::erase_if(salas, [&](const ConversaDaCaixa& c) { return base::minusculas(c.nome()).find(termo) == std::string::npos; });
  return salas;
}

} // namespace zerezi::lateral
