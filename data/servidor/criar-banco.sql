-- The database of the office's registry on a PostgreSQL server, with the
-- role that owns its structure and the group of the operators' roles. Run by
-- a superuser of the server (or a role that may create roles and databases):
--
--   psql -v banco=duno -v dono=duno_dono -v operadores=duno_operadores -f criar-banco.sql
--
-- The database compares texts as the program's files do only with the
-- locale C.UTF-8: lower() then knows accented letters, and texts are ordered
-- by character code.
\set ON_ERROR_STOP on

CREATE ROLE :"dono" LOGIN;
CREATE ROLE :"operadores" NOLOGIN;
CREATE DATABASE :"banco" OWNER :"dono" TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8';
-- Only the owner and the operators may connect.
REVOKE ALL ON DATABASE :"banco" FROM PUBLIC;
GRANT CONNECT, TEMPORARY ON DATABASE :"banco" TO :"operadores";
