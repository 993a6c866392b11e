// Which addresses a sender's public photo may come from: only HTTPS on port
// 443 of a name that resolves to public addresses alone.
#include <gtest/gtest.h>

#include <gio/gio.h>

#include <optional>
#include <string>

#include "app/desktop/imagem_publica_aviso.hpp"
#include "base/tarefa.hpp"
#include "tests/fakes/resolvedor_falso.hpp"

namespace {

using zerezi::ImagensPublicasDosAvisos;

bool publico(const char* texto) {
  GInetAddress* a = g_inet_address_new_from_string(texto);
  EXPECT_NE(a, nullptr) << texto;
  if (!a) return false;
  const std::span<const std::uint8_t> bytes(g_inet_address_to_bytes(a), g_inet_address_get_native_size(a));
  const bool r = ImagensPublicasDosAvisos::publico(bytes);
  g_object_unref(a);
  return r;
}

TEST(ImagemPublicaDoAviso, OnlyPublicAddressesMayBeContacted) {
  const std::pair<const char*, bool> casos[] = {
      {"8.8.8.8", true},         {"1.1.1.1", true},          {"0.1.2.3", false},      {"10.0.0.5", false},
      {"127.0.0.1", false},      {"224.0.0.1", false},       {"255.255.255.255", false}, {"100.64.0.1", false},
      {"100.127.255.1", false},  {"100.128.0.1", true},      {"169.254.1.1", false},  {"172.16.0.1", false},
      {"172.31.9.9", false},     {"172.32.0.1", true},       {"192.168.1.1", false},  {"192.0.2.1", false},
      {"198.18.0.1", false},     {"198.19.1.1", false},      {"198.20.0.1", true},    {"2606:4700::1", true},
      {"3fff::1", true},         {"::1", false},             {"fe80::1", false},      {"fc00::1", false},
      {"2001:db8::1", false},    {"2001:0:1::1", false},     {"2002:a00:1::1", false}, {"::ffff:8.8.8.8", false},
      {"4000::1", false},        {"2001:4860::8888", true}};
  for (const auto& [ip, esperado] : casos) EXPECT_EQ(publico(ip), esperado) << ip;
  const std::uint8_t cinco[5] = {8, 8, 8, 8, 8};
  EXPECT_FALSE(ImagensPublicasDosAvisos::publico(cinco));
}

TEST(ImagemPublicaDoAviso, DoubtfulAddressesDownloadNothingAndAskNoResolver) {
  fakes::ResolvedorFalso resolvedor;
  resolvedor.nome("fotos.exemplo.com", {"8.8.8.8"});
  const std::string longo = "https://fotos.exemplo.com/" + std::string(2048, 'a');
  const char* casos[] = {"http://fotos.exemplo.com/a.png",      "https://fotos.exemplo.com:8443/a.png",
                         "https://ana@fotos.exemplo.com/a.png", "https://fotos.exemplo.com/a.png#x",
                         "ftp://fotos.exemplo.com/a.png",       "https:///a.png",
                         "não é endereço",                      longo.c_str()};
  for (const char* endereco : casos)
    EXPECT_EQ(base::rodar(ImagensPublicasDosAvisos::baixar(endereco)), std::nullopt) << endereco;
  EXPECT_EQ(resolvedor.consultas("fotos.exemplo.com"), 0);
}

TEST(ImagemPublicaDoAviso, ANameWithAnyPrivateAddressDownloadsNothing) {
  fakes::ResolvedorFalso resolvedor;
  const std::pair<const char*, std::vector<std::string>> casos[] = {
      {"dez.exemplo.com", {"10.0.0.5"}},
      {"local.exemplo.com", {"::1"}},
      {"misto.exemplo.com", {"8.8.8.8", "192.168.0.9"}},
  };
  for (const auto& [host, enderecos] : casos) {
    resolvedor.nome(host, enderecos);
    const std::string endereco = std::string("https://") + host + ":443/foto.png";
    EXPECT_EQ(base::rodar(ImagensPublicasDosAvisos::baixar(endereco)), std::nullopt) << host;
    EXPECT_EQ(resolvedor.consultas(host), 1) << host;
  }
}

} // namespace
