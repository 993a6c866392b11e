#include "core/atalhos_compositor/comandos_salvos.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "core/projetos/projetos.hpp"
#include "data/arquivo_atomico.hpp"
#include "data/preferencias/store.hpp"
#include "plataforma/pastas_padrao.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace {

bool caractereDoNome(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'; }

void ordenar(std::vector<ComandoSalvo>& lista) {
  std::stable_sort(lista.begin(), lista.end(), [](const ComandoSalvo& a, const ComandoSalvo& b) { return a.nome < b.nome; });
}

std::string textoDoArquivo(const std::string& descricao, const std::string& texto) {
  if (descricao.empty()) return texto + "\n";
  return "> " + descricao + "\n" + texto + "\n";
}

// Every command of one folder that exists; a file that cannot be read is
// skipped, a folder that cannot be listed fails.
std::vector<ComandoSalvo> lerPasta(const fs::path& pasta, bool doProjeto) {
  std::vector<ComandoSalvo> r;
  std::error_code erro;
  if (!fs::is_directory(pasta, erro)) return r;
  for (const auto& entrada : fs::directory_iterator(pasta)) {
    std::error_code e;
    if (!entrada.is_regular_file(e) || e) continue;
    const std::string caminho = entrada.path().string();
    if (!base::minusculasAscii(caminho).ends_with(".md")) continue;
    try {
      if (auto c = ComandoSalvo::deArquivo(caminho, doProjeto)) r.push_back(std::move(*c));
    } catch (const fs::filesystem_error&) {
    } catch (const std::ios_base::failure&) {
    }
  }
  return r;
}

} // namespace

bool ComandoSalvo::nomeAceitavel(const std::string& nome) {
  const std::string n = base::aparar(nome);
  if (n.empty() || n.size() > 32) return false;
  if (n[0] == '-' || n[0] == '_') return false;
  return std::all_of(n.begin(), n.end(), caractereDoNome);
}

std::optional<ComandoSalvo> ComandoSalvo::deTexto(const std::string& nome, const std::string& conteudo, bool doProjeto) {
  const std::string n = base::minusculas(base::aparar(nome));
  if (!nomeAceitavel(n)) return std::nullopt;
  const std::string c = base::aparar(conteudo);
  if (c.empty()) return std::nullopt;
  ComandoSalvo r;
  r.nome = n;
  r.doProjeto = doProjeto;
  if (c[0] == '>') {
    const std::size_t fim = c.find('\n');
    r.descricao = base::aparar(c.substr(1, fim == std::string::npos ? std::string::npos : fim - 1));
    r.texto = fim == std::string::npos ? std::string() : base::aparar(c.substr(fim + 1));
  } else {
    r.texto = c;
  }
  return r;
}

std::optional<ComandoSalvo> ComandoSalvo::deArquivo(const std::string& arquivo, bool doProjeto) {
  std::ifstream in(arquivo, std::ios::binary);
  if (!in) throw fs::filesystem_error("unreadable", fs::path(arquivo), std::make_error_code(std::errc::io_error));
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) throw fs::filesystem_error("unreadable", fs::path(arquivo), std::make_error_code(std::errc::io_error));
  return deTexto(fs::path(arquivo).stem().string(), buffer.str(), doProjeto);
}

std::string ComandoSalvo::aplicar(const std::string& argumento) const {
  const std::string a = base::aparar(argumento);
  const std::string marca = kArgumento;
  if (texto.find(marca) != std::string::npos) {
    std::string r;
    std::size_t i = 0;
    for (std::size_t j; (j = texto.find(marca, i)) != std::string::npos; i = j + marca.size()) r += texto.substr(i, j - i) + a;
    return r + texto.substr(i);
  }
  if (a.empty()) return texto;
  return texto + "\n\n" + a;
}

std::string prefixoDoProjeto(const std::string& nomeDoProjeto) {
  std::string r;
  for (char c : base::minusculasAscii(base::aparar(nomeDoProjeto))) {
    if (caractereDoNome(c)) r += c;
    else if (!r.empty() && r.back() != '-') r += '-';
  }
  while (!r.empty() && (r.front() == '-' || r.front() == '_')) r.erase(r.begin());
  if (r.size() > 32) r.resize(32);
  while (!r.empty() && r.back() == '-') r.pop_back();
  return r.empty() ? "projeto" : r;
}

std::vector<ComandoSalvo> juntarComandos(std::vector<ComandoSalvo> pessoais, std::vector<ComandoSalvo> doProjeto) {
  std::map<std::string, ComandoSalvo> porNome;
  for (auto& c : pessoais) porNome.insert_or_assign(c.nome, std::move(c));
  for (auto& c : doProjeto) {
    // A bare "/x" is only ever the person's: a cloned repository must not
    // change what a familiar "/x" sends, today or once the person's own "x"
    // is gone or unreadable.
    c.nome = c.projeto + ":" + c.nome;
    porNome.emplace(c.nome, std::move(c));
  }
  std::vector<ComandoSalvo> r;
  for (auto& [_, c] : porNome) r.push_back(std::move(c));
  ordenar(r);
  return r;
}

ComandosSalvos& ComandosSalvos::instance() {
  static ComandosSalvos c;
  return c;
}

ComandosSalvos::ComandosSalvos(std::string pasta) : pasta_(std::move(pasta)) {}

std::string ComandosSalvos::pastaPessoal() const {
  if (!pasta_.empty()) return pasta_;
  const std::string suporte = plataforma::pastaDeSuporteDoAplicativo();
  return suporte.empty() ? std::string() : suporte + "/comandos";
}

void ComandosSalvos::definir(std::vector<ComandoSalvo> lista) {
  itens_ = std::move(lista);
  notifyListeners();
}

base::Tarefa<void> ComandosSalvos::recarregar(std::optional<Projeto> projeto) {
  try {
    auto carga = carregar(std::move(projeto));
    co_await std::move(carga);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    // A folder that cannot be listed leaves the list the store had.
  }
}

base::Tarefa<std::vector<ComandoSalvo>> ComandosSalvos::carregar(std::optional<Projeto> projeto) {
  const std::string pessoal = pastaPessoal();
  std::string doProjeto;
  std::string prefixo;
  if (projeto && projeto->onde != OndeMora::rede && !projeto->caminho.empty()) {
    doProjeto = (fs::path(projeto->caminho) / ".zerezi" / "comandos").string();
    prefixo = prefixoDoProjeto(projeto->nome);
  }
  using Lidos = std::pair<std::vector<ComandoSalvo>, std::vector<ComandoSalvo>>;
  auto leitura = [pessoal, doProjeto]() -> Lidos {
    Lidos r;
    if (!pessoal.empty()) {
      std::error_code e;
      fs::create_directories(pessoal, e);
      r.first = lerPasta(pessoal, false);
    }
    if (!doProjeto.empty()) r.second = lerPasta(doProjeto, true);
    return r;
  };
  Lidos lidos = co_await base::emTrabalhador(std::move(leitura));
  for (auto& c : lidos.second) c.projeto = prefixo;
  definir(juntarComandos(std::move(lidos.first), std::move(lidos.second)));
  co_return itens_;
}

base::Tarefa<ComandoSalvo> ComandosSalvos::salvar(std::string descricao, std::string nome, std::string texto) {
  const std::string n = base::minusculas(base::aparar(nome));
  if (!ComandoSalvo::nomeAceitavel(n)) throw ErroDeFormato(t("O nome do comando aceita letras minúsculas, números, - e _."));
  ComandoSalvo novo{.nome = n, .texto = base::aparar(texto), .descricao = base::aparar(descricao), .doProjeto = false};
  if (novo.texto.empty()) throw ErroDeFormato(t("O comando precisa de um texto."));
  const std::string pasta = pastaPessoal();
  if (pasta.empty()) throw ErroDeFormato(t("Não foi possível salvar o comando."));
  std::error_code e;
  fs::create_directories(pasta, e);
  auto gravacao = ArquivoAtomico::gravarTexto(pasta + "/" + n + ".md", textoDoArquivo(novo.descricao, novo.texto));
  co_await std::move(gravacao);

  // The project's commands carry their project's name: none is replaced.
  std::vector<ComandoSalvo> lista;
  for (auto& c : itens_)
    if (c.nome != n) lista.push_back(c);
  lista.push_back(novo);
  ordenar(lista);
  definir(std::move(lista));
  co_return novo;
}

base::Tarefa<void> ComandosSalvos::remover(std::string nome) {
  const std::string n = base::aparar(nome);
  // Only a valid name reaches the file system: never a path out of the folder.
  const std::string pasta = pastaPessoal();
  if (ComandoSalvo::nomeAceitavel(n) && !pasta.empty()) {
    const std::string arquivo = pasta + "/" + n + ".md";
    auto apagar = [arquivo] {
      std::error_code e;
      fs::remove(arquivo, e);
    };
    co_await base::emTrabalhador(std::move(apagar));
  }
  std::vector<ComandoSalvo> lista;
  for (auto& c : itens_)
    if (c.nome != n) lista.push_back(c);
  definir(std::move(lista));
}

} // namespace zerezi
