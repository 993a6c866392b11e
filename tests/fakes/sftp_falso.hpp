#pragma once
// An SFTP channel over a local folder: the server's paths are the folder's,
// links are reported, never followed, and every request is counted.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/projetos/cliente_sftp.hpp"

namespace fakes {

class SftpFalso : public zerezi::ClienteSftp {
public:
  // Remote paths are read as absolute paths on this computer.
  std::vector<std::string> pedidos;

  base::Tarefa<zerezi::AtributosSftp> atributosSemSeguir(std::string caminho) override {
    pedidos.push_back("stat " + caminho);
    co_return atributos(caminho);
  }
  base::Tarefa<std::vector<std::uint8_t>> ler(std::string caminho, std::size_t maximo) override {
    pedidos.push_back("read " + caminho);
    if (antesDeLer) antesDeLer(caminho);
    if (atrasoDaLeitura.count() > 0) {
      co_await base::esperar(atrasoDaLeitura);
      // Closed meanwhile, as a real channel would be.
      if (fechado) throw zerezi::ErroSftp(4, "channel closed");
    }
    std::ifstream in(caminho, std::ios::binary);
    if (!in) throw zerezi::ErroSftp(zerezi::ErroSftp::kSemArquivo, "no such file: " + caminho);
    std::vector<std::uint8_t> bytes(maximo);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(maximo));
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
  base::Tarefa<void> gravar(std::string caminho, std::vector<std::uint8_t> bytes, std::optional<int>) override {
    pedidos.push_back("write " + caminho);
    std::ofstream(caminho, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
    co_return;
  }
  base::Tarefa<void> remover(std::string caminho) override {
    pedidos.push_back("remove " + caminho);
    if (!std::filesystem::remove(caminho)) throw zerezi::ErroSftp(zerezi::ErroSftp::kSemArquivo, "no such file");
    co_return;
  }
  base::Tarefa<void> moverSemSubstituir(std::string de, std::string para) override {
    pedidos.push_back("rename " + de + " " + para);
    if (std::filesystem::exists(std::filesystem::symlink_status(para))) throw zerezi::ErroSftp(4, "failure");
    std::filesystem::rename(de, para);
    co_return;
  }
  base::Tarefa<void> criarPasta(std::string caminho) override {
    pedidos.push_back("mkdir " + caminho);
    if (!std::filesystem::create_directory(caminho)) throw zerezi::ErroSftp(4, "failure");
    co_return;
  }
  base::Tarefa<void> criarExclusivo(std::string caminho, std::vector<std::uint8_t> bytes, std::optional<int>) override {
    pedidos.push_back("create " + caminho);
    if (std::filesystem::exists(std::filesystem::symlink_status(caminho))) throw zerezi::ErroSftp(4, "failure");
    std::ofstream(caminho, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
    co_return;
  }
  void fechar() override { fechado = true; }
  bool fechado = false;
  // Runs as a read begins, so a test can play another writer.
  std::function<void(const std::string& caminho)> antesDeLer;
  // A slow server: each read answers after this long, the loop kept free.
  std::chrono::milliseconds atrasoDaLeitura{0};

private:
  static zerezi::AtributosSftp atributos(const std::string& caminho) {
    namespace fs = std::filesystem;
    using Tipo = zerezi::AtributosSftp::Tipo;
    const auto s = fs::symlink_status(caminho);
    if (!fs::exists(s)) throw zerezi::ErroSftp(zerezi::ErroSftp::kSemArquivo, "no such file: " + caminho);
    zerezi::AtributosSftp a;
    a.tipo = fs::is_symlink(s) ? Tipo::link : fs::is_directory(s) ? Tipo::pasta : fs::is_regular_file(s) ? Tipo::regular : Tipo::outro;
    if (a.tipo == Tipo::regular) a.tamanho = fs::file_size(caminho);
    if (a.tipo != Tipo::link)
      a.modificadoEm = std::chrono::duration_cast<std::chrono::seconds>(
                           fs::last_write_time(caminho).time_since_epoch())
                           .count();
    return a;
  }
};

} // namespace fakes
