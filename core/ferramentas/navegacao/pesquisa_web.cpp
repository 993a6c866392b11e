#include "core/ferramentas/navegacao/pesquisa_web.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace {

std::string textoDoCampo(const nlohmann::json& j, const char* chave) {
  if (!j.is_object()) return {};
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return {};
  return base::aparar(it->is_string() ? it->get<std::string>() : it->dump());
}

} // namespace

const char* nomeDoTipo(TipoServidorPesquisa tipo) {
  switch (tipo) {
  case TipoServidorPesquisa::searxng:
    return "searxng";
  case TipoServidorPesquisa::openWebUi:
    return "openWebUi";
  case TipoServidorPesquisa::brave:
    return "brave";
  case TipoServidorPesquisa::tavily:
    return "tavily";
  }
  return "searxng";
}

const char* rotuloDoTipo(TipoServidorPesquisa tipo) {
  switch (tipo) {
  case TipoServidorPesquisa::searxng:
    return "SearXNG";
  case TipoServidorPesquisa::openWebUi:
    return "OpenWebUI";
  case TipoServidorPesquisa::brave:
    return "Brave Search";
  case TipoServidorPesquisa::tavily:
    return "Tavily";
  }
  return "SearXNG";
}

const char* enderecoDoTipo(TipoServidorPesquisa tipo) {
  switch (tipo) {
  case TipoServidorPesquisa::searxng:
    return "https://searxng.example.com";
  case TipoServidorPesquisa::openWebUi:
    return "https://openwebui.example.com";
  case TipoServidorPesquisa::brave:
    return "https://api.search.brave.com/res/v1/web/search";
  case TipoServidorPesquisa::tavily:
    return "https://api.tavily.com/search";
  }
  return "";
}

bool tipoExigeChave(TipoServidorPesquisa tipo) {
  return tipo == TipoServidorPesquisa::brave || tipo == TipoServidorPesquisa::tavily;
}

ServidorPesquisa ServidorPesquisa::fromJson(const nlohmann::json& j) {
  ServidorPesquisa s;
  s.id = textoDoCampo(j, "id");
  s.nome = textoDoCampo(j, "nome");
  s.endpoint = textoDoCampo(j, "endpoint");
  const std::string tipo = textoDoCampo(j, "tipo");
  for (TipoServidorPesquisa t : kTiposDeServidorPesquisa)
    if (tipo == nomeDoTipo(t)) s.tipo = t;
  const auto ativo = j.is_object() ? j.find("ativo") : j.end();
  s.ativo = !(j.is_object() && ativo != j.end() && ativo->is_boolean() && !ativo->get<bool>());
  return s;
}

nlohmann::json ServidorPesquisa::toJson() const {
  return {{"id", id}, {"nome", nome}, {"tipo", nomeDoTipo(tipo)}, {"endpoint", endpoint}, {"ativo", ativo}};
}

PesquisaWeb& PesquisaWeb::instance() {
  static PesquisaWeb p;
  return p;
}

PesquisaWeb::PesquisaWeb() = default;
PesquisaWeb::~PesquisaWeb() = default;

Store& PesquisaWeb::store() const { return *store_; }

base::Tarefa<void> PesquisaWeb::carregar(Store& store) {
  store_.usar(store);
  if (carregado_) co_return;
  servidores_.clear();
  for (const auto& j : store.loadSearchServers()) {
    if (!j.is_object()) continue;
    ServidorPesquisa s = ServidorPesquisa::fromJson(j);
    if (!s.id.empty()) servidores_.push_back(std::move(s));
  }
  idAtivo_ = store.activeSearchServerId().value_or("");
  if (idAtivo_.empty()) idAtivo_ = kPesquisaDaCasa;
  // A stored id that names nothing selectable reads as automatic mode; not written back.
  if (idAtivo_ != kPesquisaDaCasa && !servidorAtivo()) idAtivo_ = kPesquisaDaCasa;
  carregado_ = true;
}

void PesquisaWeb::esquecer() {
  store_.soltar();
  servidores_.clear();
  idAtivo_ = kPesquisaDaCasa;
  carregado_ = false;
}

std::optional<ServidorPesquisa> PesquisaWeb::servidorAtivo() const {
  if (idAtivo_ == kPesquisaDaCasa) return std::nullopt;
  for (const auto& s : servidores_)
    if (s.id == idAtivo_ && s.ativo) return s;
  return std::nullopt;
}

base::Tarefa<void> PesquisaWeb::selecionar(std::string id) {
  const bool selecionavel = std::any_of(servidores_.begin(), servidores_.end(),
                                        [&](const ServidorPesquisa& s) { return s.id == id && s.ativo; });
  const std::string novo = id == kPesquisaDaCasa || selecionavel ? id : kPesquisaDaCasa;
  if (novo == idAtivo_) co_return;
  idAtivo_ = novo;
  auto gravar = store().setActiveSearchServer(novo);
  co_await std::move(gravar);
  notifyListeners();
}

void PesquisaWeb::validar(const ServidorPesquisa& servidor) {
  if (base::aparar(servidor.id).empty() || base::aparar(servidor.nome).empty())
    throw FalhaPesquisa("Informe um nome para o servidor.");
  (void)pesquisa_web::enderecoDeBusca(servidor, "teste");
}

base::Tarefa<void> PesquisaWeb::salvar(ServidorPesquisa servidor, std::optional<std::string> chave) {
  validar(servidor);
  auto it = std::find_if(servidores_.begin(), servidores_.end(),
                         [&](const ServidorPesquisa& s) { return s.id == servidor.id; });
  if (it != servidores_.end())
    *it = servidor;
  else
    servidores_.push_back(servidor);
  Store& st = store();
  if (chave && !base::aparar(*chave).empty()) {
    auto gravarChave = st.writeSearchKey(servidor.id, base::aparar(*chave));
    co_await std::move(gravarChave);
  }
  std::vector<nlohmann::json> lista;
  for (const auto& s : servidores_) lista.push_back(s.toJson());
  auto gravarLista = st.saveSearchServers(lista);
  co_await std::move(gravarLista);
  notifyListeners();
}

base::Tarefa<void> PesquisaWeb::remover(std::string id) {
  std::erase_if(servidores_, [&](const ServidorPesquisa& s) { return s.id == id; });
  Store& st = store();
  std::vector<nlohmann::json> lista;
  for (const auto& s : servidores_) lista.push_back(s.toJson());
  auto gravarLista = st.saveSearchServers(lista);
  co_await std::move(gravarLista);
  auto apagar = st.deleteSearchKey(id); // ignores failures of its own
  co_await std::move(apagar);
  if (id == idAtivo_) {
    auto voltar = selecionar(kPesquisaDaCasa);
    co_await std::move(voltar);
  }
  notifyListeners();
}

base::Tarefa<bool> PesquisaWeb::possuiChave(std::string id) {
  auto ler = store().readSearchKey(std::move(id));
  const std::optional<std::string> chave = co_await std::move(ler);
  co_return chave && !base::aparar(*chave).empty();
}

base::Tarefa<std::vector<ResultadoPesquisa>> PesquisaWeb::testar(ServidorPesquisa servidor,
                                                                 std::optional<std::string> chave) {
  validar(servidor);
  std::string usada = base::aparar(chave.value_or(""));
  if (usada.empty()) {
    auto ler = store().readSearchKey(servidor.id);
    const std::optional<std::string> guardada = co_await std::move(ler);
    usada = base::aparar(guardada.value_or(""));
  }
  auto busca = pesquisa_web::pesquisarNo(std::move(servidor), "Zerezi pesquisa teste", std::move(usada), 3);
  auto r = co_await std::move(busca);
  co_return r;
}

base::Tarefa<std::vector<ResultadoPesquisa>> PesquisaWeb::pesquisar(std::string consulta, int limite) {
  const std::optional<ServidorPesquisa> servidor = servidorAtivo();
  if (!servidor) throw FalhaPesquisa("Nenhum servidor personalizado está ativo. Use a pesquisa nativa do provedor.");
  auto ler = store().readSearchKey(servidor->id);
  const std::optional<std::string> chave = co_await std::move(ler);
  auto busca = pesquisa_web::pesquisarNo(*servidor, std::move(consulta), chave.value_or(""), limite);
  auto r = co_await std::move(busca);
  co_return r;
}

} // namespace zerezi
