#pragma once
// An SFTP server in memory: files by absolute path with their bytes and
// bits, links by path, folders by path or implied by the files below them.
// `antesDeGravar` runs before each write lands, so a test can play another
// writer.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/projetos/cliente_sftp.hpp"

namespace teste {

class SftpEmMemoria : public zerezi::ClienteSftp {
public:
  struct Arquivo {
    std::vector<std::uint8_t> bytes;
    int modo = 0644;
  };
  std::map<std::string, Arquivo> arquivos;
  std::set<std::string> links;
  std::set<std::string> pastas;
  std::function<void(const std::string& caminho)> antesDeGravar;
  std::vector<std::string> gravados;

  base::Tarefa<zerezi::AtributosSftp> atributosSemSeguir(std::string caminho) override {
    if (links.contains(caminho)) co_return zerezi::AtributosSftp{.tipo = zerezi::AtributosSftp::Tipo::link};
    const auto it = arquivos.find(caminho);
    if (it != arquivos.end())
      co_return zerezi::AtributosSftp{.tamanho = it->second.bytes.size(), .modo = it->second.modo};
    if (ehPasta(caminho)) co_return zerezi::AtributosSftp{.tipo = zerezi::AtributosSftp::Tipo::pasta};
    throw zerezi::ErroSftp(zerezi::ErroSftp::kSemArquivo, "no such file");
  }
  base::Tarefa<std::vector<std::uint8_t>> ler(std::string caminho, std::size_t maximo) override {
    const auto it = arquivos.find(caminho);
    if (it == arquivos.end()) throw zerezi::ErroSftp(zerezi::ErroSftp::kSemArquivo, "no such file");
    auto b = it->second.bytes;
    if (b.size() > maximo) b.resize(maximo);
    co_return b;
  }
  base::Tarefa<void> gravar(std::string caminho, std::vector<std::uint8_t> bytes,
                                    std::optional<int> modo) override {
    if (antesDeGravar) antesDeGravar(caminho);
    arquivos[caminho] = Arquivo{std::move(bytes), modo.value_or(0644)};
    gravados.push_back(caminho);
    co_return;
  }
  base::Tarefa<void> remover(std::string caminho) override {
    if (antesDeGravar) antesDeGravar(caminho);
    if (!arquivos.erase(caminho)) throw zerezi::ErroSftp(zerezi::ErroSftp::kSemArquivo, "no such file");
    gravados.push_back("-" + caminho);
    co_return;
  }
  base::Tarefa<std::vector<zerezi::EntradaSftp>> listar(std::string caminho) override {
    std::vector<zerezi::EntradaSftp> r;
    const std::string prefixo = caminho + "/";
    std::set<std::string> vistos;
    std::vector<std::string> todos;
    for (const auto& [c, _] : arquivos) todos.push_back(c);
    todos.insert(todos.end(), pastas.begin(), pastas.end());
    todos.insert(todos.end(), links.begin(), links.end());
    for (const auto& c : todos) {
      if (!c.starts_with(prefixo)) continue;
      const std::string resto = c.substr(prefixo.size());
      const std::string nome = resto.substr(0, resto.find('/'));
      if (vistos.insert(nome).second) {
        auto pedir = atributosSemSeguir(prefixo + nome);
        zerezi::AtributosSftp a = co_await std::move(pedir);
        r.push_back(zerezi::EntradaSftp{nome, a});
      }
    }
    co_return r;
  }
  // Like a server without atomic overwrite: a taken destination fails.
  base::Tarefa<void> renomear(std::string de, std::string para) override {
    if (existe(para)) throw zerezi::ErroSftp(4, "failure");
    if (!existe(de)) throw zerezi::ErroSftp(zerezi::ErroSftp::kSemArquivo, "no such file");
    auto mudar = [&](auto& colecao) {
      std::vector<std::string> velhos;
      for (const auto& e : colecao) {
        const std::string& c = chave(e);
        if (c == de || c.starts_with(de + "/")) velhos.push_back(c);
      }
      for (const auto& v : velhos) renomearChave(colecao, v, para + v.substr(de.size()));
    };
    mudar(arquivos);
    mudar(pastas);
    mudar(links);
    gravados.push_back(de + " > " + para);
    co_return;
  }
  base::Tarefa<void> criarPasta(std::string caminho) override {
    if (existe(caminho)) throw zerezi::ErroSftp(4, "failure");
    if (!ehPasta(caminho.substr(0, caminho.rfind('/')))) throw zerezi::ErroSftp(zerezi::ErroSftp::kSemArquivo, "no such file");
    pastas.insert(caminho);
    gravados.push_back("mkdir " + caminho);
    co_return;
  }
  base::Tarefa<void> criarArquivo(std::string caminho) override {
    if (existe(caminho)) throw zerezi::ErroSftp(4, "failure");
    if (!ehPasta(caminho.substr(0, caminho.rfind('/')))) throw zerezi::ErroSftp(zerezi::ErroSftp::kSemArquivo, "no such file");
    arquivos[caminho] = Arquivo{};
    gravados.push_back("create " + caminho);
    co_return;
  }
  void fechar() override {}

  bool ehPasta(const std::string& caminho) const {
    if (pastas.contains(caminho)) return true;
    for (const auto& c : pastas)
      if (c.starts_with(caminho + "/")) return true;
    for (const auto& [c, _] : arquivos)
      if (c.starts_with(caminho + "/")) return true;
    return false;
  }
  bool existe(const std::string& caminho) const {
    return links.contains(caminho) || arquivos.contains(caminho) || ehPasta(caminho);
  }

private:
  static const std::string& chave(const std::string& c) { return c; }
  template <typename V>
  static const std::string& chave(const std::pair<const std::string, V>& e) {
    return e.first;
  }
  static void renomearChave(std::set<std::string>& s, const std::string& de, const std::string& para) {
    s.erase(de);
    s.insert(para);
  }
  static void renomearChave(std::map<std::string, Arquivo>& m, const std::string& de, const std::string& para) {
    auto no = m.extract(de);
    no.key() = para;
    m.insert(std::move(no));
  }
};

} // namespace teste
