#include "app/estado/familias/contexto_da_conversa.hpp"
#include "core/documentos/documentos.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/item_da_biblioteca.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/app/contexto/apoio.hpp"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace teste {

base::Tarefa<zerezi::LeituraDoc> lerImagemFalsa(ExtracaoFalsa* f, std::string bytes) {
  ++f->leituras;
  if (bytes.starts_with("sem-texto")) co_return zerezi::LeituraDoc{{}, std::string("o OCR não achou texto nesta imagem")};
  if (bytes.starts_with("falha")) co_return zerezi::LeituraDoc{{}, std::string("não consegui falar com o servidor")};
  co_return zerezi::LeituraDoc{bytes, std::nullopt};
}

base::Tarefa<zerezi::LeituraDoc> guardarAnexoFalso(ExtracaoFalsa* f, std::string bytes) {
  ++f->guardados;
  if (f->guardarFalha) co_return zerezi::LeituraDoc{{}, std::string("o servidor não guardou o anexo")};
  co_return zerezi::LeituraDoc{"anexo:" + bytes, std::nullopt};
}

void ContextoTeste::SetUp() {
  char* r = g_dir_make_tmp("contexto-casa-XXXXXX", nullptr);
  ASSERT_NE(r, nullptr);
  casa_ = fs::canonical(r).string();
  g_free(r);
  const char* h = g_getenv("HOME");
  tinhaHome_ = h != nullptr;
  if (h) homeAntes_ = h;
  g_setenv("HOME", casa_.c_str(), TRUE);
  EstadoTeste::SetUp();
  contextoDaConversa(*estado).relogioDoContexto = [this] { return agora; };
  ExtracaoFalsa* f = &extracao;
  contextoDaConversa(*estado).extracaoDoContexto = zerezi::ContextoDaConversa::ExtracaoDoContexto{
      [f] { return f->disponivel; },
      [f](std::string bytes, std::string) { return lerImagemFalsa(f, std::move(bytes)); },
      [f](std::string bytes, std::string) { return guardarAnexoFalso(f, std::move(bytes)); },
  };
}

void ContextoTeste::TearDown() {
  EstadoTeste::TearDown();
  if (tinhaHome_)
    g_setenv("HOME", homeAntes_.c_str(), TRUE);
  else
    g_unsetenv("HOME");
  std::error_code ec;
  fs::remove_all(casa_, ec);
}

void ContextoTeste::escrever(const fs::path& caminho, const std::string& bytes) {
  fs::create_directories(caminho.parent_path());
  std::ofstream(caminho, std::ios::binary) << bytes;
}

std::string ContextoTeste::naBiblioteca(const std::string& nome, const std::string& bytes) {
  const fs::path p = fs::path(zerezi::biblioteca::pastaDasMidias()) / nome;
  escrever(p, bytes);
  return p.string();
}

std::string ContextoTeste::foraDasPastas(const std::string& nome, const std::string& bytes) {
  const fs::path p = fs::path(casa_) / "fora" / nome;
  escrever(p, bytes);
  return p.string();
}

zerezi::Message ContextoTeste::mensagem(const std::string& id, const std::string& role,
                                        std::vector<zerezi::ContentPart> partes, const std::string& status) {
  zerezi::Message m(id, "c1", role, std::move(partes), 1, 1);
  m.status = status;
  return m;
}

zerezi::ContentPart ContextoTeste::imagem(const std::string& caminho, std::optional<std::string> mime) {
  zerezi::ContentPart::Campos c;
  c.type = "image";
  c.path = caminho;
  c.mime = std::move(mime);
  return zerezi::ContentPart(std::move(c));
}

zerezi::ContentPart ContextoTeste::documento(const std::string& caminho, const std::string& nome,
                                             const std::string& mime, bool lido, std::optional<std::string> motivo,
                                             std::optional<std::int64_t> tamanho) {
  zerezi::ContentPart::Campos c;
  c.type = "doc";
  c.path = caminho;
  c.nome = nome;
  c.mime = mime;
  c.lido = lido;
  c.motivo = std::move(motivo);
  c.tamanho = tamanho;
  return zerezi::ContentPart(std::move(c));
}

zerezi::ProviderProfile ContextoTeste::perfilComVisao() {
  zerezi::ProviderProfile p("proprio");
  p.model = "modelo-x";
  p.supportsVision = true;
  return p;
}

zerezi::ProviderProfile ContextoTeste::perfilSemVisao() {
  auto p = perfilComVisao();
  p.supportsVision = false;
  return p;
}

zerezi::Conversation ContextoTeste::conversa(const std::string& id) const {
  return zerezi::Conversation(id, "", "", "", "conversa", 1, 1);
}

std::vector<zerezi::OutMessage> ContextoTeste::montar(const zerezi::ProviderProfile& perfil,
                                                      const zerezi::Conversation& c,
                                                      const std::vector<zerezi::Message>& mensagens,
                                                      zerezi::OpcoesDoContexto opcoes) {
  return base::rodar(contextoDaConversa(*estado)._buildContext(perfil, c, mensagens, opcoes));
}

std::string ContextoTeste::textoDe(const zerezi::ProviderProfile& perfil, const zerezi::Message& m) {
  auto saida = montar(perfil, conversa(), {m});
  EXPECT_EQ(saida.size(), 1u);
  return saida.empty() ? std::string() : saida[0].content;
}

std::string base64De(const std::string& bytes) {
  gchar* b = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string r(b);
  g_free(b);
  return r;
}

} // namespace teste
