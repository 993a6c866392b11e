#pragma once
// An SFTP channel over a local folder: the server's paths are the folder's,
// links are reported, never followed, and every request is counted.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/terminal/cliente_sftp.hpp"

namespace fakes {

class SftpFalso : public zerezi::ClienteSftp {
public:
  // Remote paths are read as absolute paths on this computer.
  std::vector<std::string> pedidos;

  base::Tarefa<zerezi::AtributosSftp> atributosSemSeguir(std::string caminho) override {
    pedidos.push_back("stat " + caminho);
    co_return atributos(caminho);
  }
  base::Tarefa<std::string> lerInicio(std::string caminho, std::size_t maximo) override {
    pedidos.push_back("read " + caminho);
    std::ifstream in(caminho, std::ios::binary);
    if (!in) throw std::runtime_error("no such file: " + caminho);
    std::string bytes(maximo, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(maximo));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    co_return bytes;
  }
  base::Tarefa<std::vector<zerezi::EntradaSftp>> listar(std::string caminho) override {
    pedidos.push_back("list " + caminho);
    std::vector<zerezi::EntradaSftp> r{{".", atributos(caminho)}, {"..", std::nullopt}};
    for (const auto& e : std::filesystem::directory_iterator(caminho))
      r.push_back({e.path().filename().string(), atributos(e.path().string())});
    co_return r;
  }
  void fechar() override { fechado = true; }
  bool fechado = false;

private:
  static zerezi::AtributosSftp atributos(const std::string& caminho) {
    namespace fs = std::filesystem;
    const auto s = fs::symlink_status(caminho);
    if (!fs::exists(s)) throw std::runtime_error("no such file: " + caminho);
    zerezi::AtributosSftp a;
    a.link = fs::is_symlink(s);
    a.pasta = fs::is_directory(s);
    if (fs::is_regular_file(s)) a.tamanho = static_cast<std::int64_t>(fs::file_size(caminho));
    return a;
  }
};

} // namespace fakes
