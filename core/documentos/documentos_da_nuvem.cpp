// The local copy of an account cloud file and the text read back from a document.
#include <glib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <gio/gio.h>

#include "base/texto.hpp"
#include "core/documentos/documentos.hpp"
#include "core/documentos/leitura_em_bytes.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/item_da_biblioteca.hpp"

namespace fs = std::filesystem;

namespace zerezi {
namespace {

constexpr std::uint64_t kTetoDoArquivo = 20971520;

bool idDaNuvemValido(const std::string& id) {
  if (id.size() != 32) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

} // namespace

base::Tarefa<std::string> Documentos::guardarDaNuvem(std::vector<std::uint8_t> bytes, std::string idDaNuvem,
                                                     std::string nome) {
  // The id becomes the file name: only the service's own form may reach the disk.
  if (!idDaNuvemValido(idDaNuvem) || !documentos::permitidoNaBiblioteca(nome) || bytes.empty() ||
      bytes.size() > kTetoDoArquivo)
    throw ErroDeFormato("arquivo da nuvem inválido");
  const fs::path alvo = fs::path(biblioteca::pastaDasMidias("nuvem")) / (idDaNuvem + "." + extensaoDe(base::aparar(nome)));
  auto escrever = [alvo, bytes = std::move(bytes)]() {
    std::error_code ec;
    if (fs::is_regular_file(alvo, ec) && fs::file_size(alvo, ec) == bytes.size() && !ec) return;
    GError* erro = nullptr;
    if (!g_file_set_contents(alvo.c_str(), reinterpret_cast<const char*>(bytes.data()),
                             static_cast<gssize>(bytes.size()), &erro)) {
      std::string motivo = erro ? erro->message : "falha de escrita";
      g_clear_error(&erro);
      throw std::runtime_error(motivo);
    }
  };
  co_await base::emTrabalhador(std::move(escrever));
  co_return alvo.string();
}

base::Tarefa<Documentos::Leitura> Documentos::ler(std::string caminho) {
  auto ler = [caminho]() -> Leitura {
    std::error_code ec;
    if (!fs::exists(caminho, ec)) return {{}, std::string("o arquivo sumiu da pasta")};
    const auto tamanho = fs::file_size(caminho, ec);
    if (ec) return {{}, std::string("não consegui abrir o arquivo")};
    if (tamanho > kTetoDoArquivo) return {{}, std::string("passa do teto de tamanho")};
    std::ifstream in(caminho, std::ios::binary);
    if (!in) return {{}, std::string("não consegui abrir o arquivo")};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {{}, std::string("não consegui abrir o arquivo")};
    // It may have grown since its size was asked.
    if (bytes.size() > kTetoDoArquivo) return {{}, std::string("passa do teto de tamanho")};
    LeituraDoc lida = documentos::lerBytes(bytes, caminho);
    return {std::move(lida.texto), std::move(lida.erro)};
  };
  Leitura leitura = co_await base::emTrabalhador(std::move(ler));
  co_return leitura;
}

} // namespace zerezi
