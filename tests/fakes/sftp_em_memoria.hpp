#pragma once
// An SFTP server in memory: files by absolute path with their bytes and
// bits, links by path. `antesDeGravar` runs before each write lands, so a
// test can play another writer.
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
  // Folders made by criarPasta; a folder also exists while a file lies under it.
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
  base::Tarefa<void> criarExclusivo(std::string caminho, std::vector<std::uint8_t> bytes,
                                    std::optional<int> modo) override {
    if (arquivos.contains(caminho) || ehPasta(caminho)) throw zerezi::ErroSftp(4, "exists");
    arquivos[caminho] = Arquivo{std::move(bytes), modo.value_or(0644)};
    co_return;
  }
  base::Tarefa<void> renomear(std::string de, std::string para) override {
    if (antesDeGravar) antesDeGravar(para);
    auto it = arquivos.find(de);
    if (it == arquivos.end()) throw zerezi::ErroSftp(zerezi::ErroSftp::kSemArquivo, "no such file");
    auto arquivo = std::move(it->second);
    arquivos.erase(it);
    arquivos[para] = std::move(arquivo);
    gravados.push_back(para);
    co_return;
  }
  base::Tarefa<void> criarPasta(std::string caminho) override {
    if (arquivos.contains(caminho) || ehPasta(caminho)) throw zerezi::ErroSftp(4, "exists");
    pastas.insert(caminho);
    co_return;
  }
  // A file or a folder with all below it; a taken destination fails.
  base::Tarefa<void> moverSemSubstituir(std::string de, std::string para) override {
    if (links.contains(para) || arquivos.contains(para) || ehPasta(para)) throw zerezi::ErroSftp(4, "failure");
    if (!links.contains(de) && !arquivos.contains(de) && !ehPasta(de))
      throw zerezi::ErroSftp(zerezi::ErroSftp::kSemArquivo, "no such file");
    auto abaixo = [&](const std::string& c) { return c == de || c.starts_with(de + "/"); };
    std::map<std::string, Arquivo> novosArquivos;
    for (auto it = arquivos.begin(); it != arquivos.end();) {
      if (!abaixo(it->first)) {
        ++it;
        continue;
      }
      novosArquivos[para + it->first.substr(de.size())] = std::move(it->second);
      it = arquivos.erase(it);
    }
    arquivos.merge(novosArquivos);
    for (auto* conjunto : {&pastas, &links}) {
      std::set<std::string> novos;
      for (auto it = conjunto->begin(); it != conjunto->end();) {
        if (!abaixo(*it)) {
          ++it;
          continue;
        }
        novos.insert(para + it->substr(de.size()));
        it = conjunto->erase(it);
      }
      conjunto->merge(novos);
    }
    gravados.push_back(de + " > " + para);
    co_return;
  }
  bool ehPasta(const std::string& caminho) const {
    if (caminho == "/" || pastas.contains(caminho)) return true;
    for (const auto& [c, _] : arquivos)
      if (c.starts_with(caminho + "/")) return true;
    for (const auto& c : pastas)
      if (c.starts_with(caminho + "/")) return true;
    return false;
  }
  base::Tarefa<std::vector<zerezi::EntradaSftp>> listar(std::string caminho) override {
    std::vector<zerezi::EntradaSftp> r;
    if (!ehPasta(caminho)) throw zerezi::ErroSftp(zerezi::ErroSftp::kSemArquivo, "no such folder");
    const std::string prefixo = caminho == "/" ? caminho : caminho + "/";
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
        // Awaited apart: GCC 12 mishandles co_await inside a braced initialiser.
        zerezi::AtributosSftp a = co_await std::move(pedir);
        r.push_back({nome, a});
      }
    }
    co_return r;
  }
  void fechar() override {}
};

} // namespace teste
