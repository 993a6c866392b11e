#pragma once
// An application state whose home folder is private too (the library lives
// there), a fake remote reader of images and a clock the test moves.
#include <glib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/estado/familias/contexto_da_conversa.hpp"
#include "base/tarefa.hpp"
#include "core/documentos/documentos.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/item_da_biblioteca.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "tests/comum/estado_teste.hpp"

namespace teste {

// The server's side of remote image reading: an image whose bytes start with
// "sem-texto" has no text, one starting with "falha" fails, any other image
// reads as its own bytes; a mark is "anexo:" and the bytes.
struct ExtracaoFalsa {
  bool disponivel = true;
  int leituras = 0;
  int guardados = 0;
  bool guardarFalha = false;
};

base::Tarefa<zerezi::LeituraDoc> lerImagemFalsa(ExtracaoFalsa* f, std::string bytes);
base::Tarefa<zerezi::LeituraDoc> guardarAnexoFalso(ExtracaoFalsa* f, std::string bytes);

class ContextoTeste : public EstadoTeste {
protected:
  void SetUp() override;
  void TearDown() override;

  // A file in the library folder of the home folder.
  std::string naBiblioteca(const std::string& nome, const std::string& bytes);
  // A file of this machine outside every folder of the application.
  std::string foraDasPastas(const std::string& nome, const std::string& bytes);
  static void escrever(const std::filesystem::path& caminho, const std::string& bytes);

  static zerezi::Message mensagem(const std::string& id, const std::string& role,
                                  std::vector<zerezi::ContentPart> partes, const std::string& status = "completed");
  static zerezi::ContentPart imagem(const std::string& caminho, std::optional<std::string> mime = std::nullopt);
  static zerezi::ContentPart documento(const std::string& caminho, const std::string& nome, const std::string& mime,
                                       bool lido, std::optional<std::string> motivo = std::nullopt,
                                       std::optional<std::int64_t> tamanho = std::nullopt);
  static zerezi::ProviderProfile perfilComVisao();
  static zerezi::ProviderProfile perfilSemVisao();
  zerezi::Conversation conversa(const std::string& id = "c1") const;

  std::vector<zerezi::OutMessage> montar(const zerezi::ProviderProfile& perfil, const zerezi::Conversation& c,
                                         const std::vector<zerezi::Message>& mensagens,
                                         zerezi::OpcoesDoContexto opcoes = {});
  // The content of the only message built from `m` (fails the test when there is not exactly one).
  std::string textoDe(const zerezi::ProviderProfile& perfil, const zerezi::Message& m);

  std::string casa_;
  std::string homeAntes_;
  bool tinhaHome_ = false;
  std::int64_t agora = 1'000'000'000'000;
  ExtracaoFalsa extracao;
};

std::string base64De(const std::string& bytes);

} // namespace teste
